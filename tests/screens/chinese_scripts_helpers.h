// The table of simplified-only characters our Chinese texts use, shared with the asset checks
// (tests/res/chinese_scripts.txt), and what it finds in a text.
#pragma once

#include <map>
#include <set>
#include <string>

namespace chinese_scripts {

struct Table {
    std::map<char32_t, char32_t> traditionalOf;  // simplified-only character -> traditional form
    std::set<char32_t> inBothScripts;            // ours in simplified texts, other words in traditional
};

// The table; an unreadable or malformed file fails the calling test.
const Table& table();
// The code points of UTF-8 text (invalid bytes become U+FFFD).
std::u32string codePoints(const std::string& utf8);
bool isHan(char32_t c);
// The simplified-only characters of a text, as UTF-8 (empty when there is none).
std::string simplifiedOnly(const std::string& text);
// The traditional forms of the table found in a text, as UTF-8.
std::string traditionalForms(const std::string& text);
std::string utf8(char32_t c);

}  // namespace chinese_scripts
