// Reads the shared table of simplified-only characters.
#include "chinese_scripts_helpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace chinese_scripts {

std::u32string codePoints(const std::string& utf8Text) {
    std::u32string out;
    size_t i = 0;
    while (i < utf8Text.size()) {
        const auto lead = static_cast<unsigned char>(utf8Text[i]);
        const size_t extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : 4;
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = extra < 4 && i + extra < utf8Text.size();
        for (size_t k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8Text[i + k]);
            valid = (next >> 6) == 2;
            c = (c << 6) | (next & 0x3F);
        }
        out.push_back(valid ? c : U'\uFFFD');
        i += valid ? extra + 1 : 1;
    }
    return out;
}

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool isHan(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }

namespace {

Table load() {
    Table t;
    std::ifstream file(LANTILO_TEST_SOURCE_DIR "/res/chinese_scripts.txt");
    EXPECT_TRUE(file.good()) << "tests/res/chinese_scripts.txt cannot be read";
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::u32string cps = codePoints(line);
        const bool pair = cps.size() == 3 && cps[1] == U' ' && isHan(cps[0]) && isHan(cps[2]);
        const bool both = cps.size() == 3 && cps[1] == U' ' && isHan(cps[0]) && cps[2] == U'-';
        EXPECT_TRUE(pair || both) << "malformed line: " << line;
        if (pair) t.traditionalOf[cps[0]] = cps[2];
        if (both) t.inBothScripts.insert(cps[0]);
    }
    EXPECT_GT(t.traditionalOf.size(), 20u);
    return t;
}

}  // namespace

const Table& table() {
    static const Table loaded = load();
    return loaded;
}

std::string simplifiedOnly(const std::string& text) {
    std::string found;
    for (char32_t c : codePoints(text))
        if (table().traditionalOf.count(c)) found += utf8(c);
    return found;
}

std::string traditionalForms(const std::string& text) {
    std::set<char32_t> forms;
    for (const auto& [simplified, traditional] : table().traditionalOf) forms.insert(traditional);
    std::string found;
    for (char32_t c : codePoints(text))
        if (forms.count(c)) found += utf8(c);
    return found;
}

}  // namespace chinese_scripts
