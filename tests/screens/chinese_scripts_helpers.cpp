// Reads the shared table of simplified-only characters.
#include "chinese_scripts_helpers.h"

#include <gtest/gtest.h>

#include <fstream>

namespace chinese_scripts {

// Splits before each byte that is not a UTF-8 continuation byte (10xxxxxx), so "a萬" gives pieces
// of 1 and 3 bytes, and joining the pieces restores the text.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        size_t end = i + 1;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
        out.push_back(text.substr(i, end - i));
        i = end;
    }
    return out;
}

bool isHan(const std::string& character) {
    // UTF-8 bytes sort in code point order, so comparing strings compares code points; the size
    // check keeps out longer strings that merely begin with an ideograph.
    return character.size() == 3 && character >= "\u4e00" && character <= "\u9fff";
}

namespace {

Table load() {
    Table t;
    std::ifstream file(LANTILO_TEST_SOURCE_DIR "/res/chinese_scripts.txt");
    EXPECT_TRUE(file.good()) << "tests/res/chinese_scripts.txt cannot be read";
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto chars = characters(line);
        const bool wellFormed = chars.size() == 3 && chars[1] == " " && isHan(chars[0]);
        // The && stops chars[2] from being read on a line with fewer than three characters.
        EXPECT_TRUE(wellFormed && (isHan(chars[2]) || chars[2] == "-"))
            << "malformed line: " << line;
        if (!wellFormed) continue;
        if (chars[2] == "-")
            t.inBothScripts.insert(chars[0]);
        else
            t.traditionalOf[chars[0]] = chars[2];
    }
    // A nearly empty table would let the searches below find nothing and pass unnoticed.
    EXPECT_GT(t.traditionalOf.size(), 20u);
    return t;
}

}  // namespace

const Table& table() {
    // Loaded once, on the first call, so failed expectations in load() count against the test
    // running then.
    static const Table loaded = load();
    return loaded;
}

std::string simplifiedOnly(const std::string& text) {
    std::string found;
    // Characters in inBothScripts are not reported; repeats are kept, in text order.
    for (const auto& c : characters(text))
        if (table().traditionalOf.count(c)) found += c;
    return found;
}

std::string traditionalForms(const std::string& text) {
    std::set<std::string> forms;
    for (const auto& [simplified, traditional] : table().traditionalOf) forms.insert(traditional);
    std::string found;
    for (const auto& c : characters(text))
        if (forms.count(c)) found += c;
    return found;
}

}  // namespace chinese_scripts
