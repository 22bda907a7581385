// Text a Java host hands over: Java strings are UTF-16; the game's paths and texts are UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class JavaText {
public:
    // Real UTF-8 of UTF-16 text: a surrogate pair becomes one four-byte character (Java's own
    // "modified UTF-8" writes its two halves as three bytes each, so a folder named with 😀 would
    // become another folder). Nothing for a lone surrogate, which no UTF-8 text can hold.
    static std::optional<std::string> toUtf8(std::u16string_view text);
};
