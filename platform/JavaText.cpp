// Text a Java host hands over: UTF-16 to UTF-8.
#include "platform/JavaText.h"

namespace {

// Turns UTF-16 units into code points and writes each as one to four UTF-8 bytes. toUtf8 joins
// surrogate pairs before it calls appendUtf8, which itself does not check for surrogates.
bool isHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

std::optional<std::string> JavaText::toUtf8(std::u16string_view text) {
    std::string out;
    // A lower bound: each unit yields at least one byte, and the string grows when more are
    // needed.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (isHighSurrogate(code)) {
            // The end test comes first, so the look ahead stays inside the text.
            if (i + 1 == text.size() || !isLowSurrogate(text[i + 1])) return std::nullopt;
            // Takes the low half too, by ++i. For 😀, D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600, written as F0 9F 98 80.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (isLowSurrogate(code)) {
            return std::nullopt;
        }
        appendUtf8(out, code);
    }
    return out;
}
