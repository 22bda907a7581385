// The table of simplified-only characters our Chinese texts use, shared with the asset checks
// (tests/res/chinese_scripts.txt), and what it finds in a text. Characters are kept as their UTF-8
// bytes: UTF-8 never matches a character inside another, so plain byte searches are exact.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace chinese_scripts {

struct Table {
    std::map<std::string, std::string>
        traditionalOf;  // simplified-only character -> traditional form
    std::set<std::string>
        inBothScripts;  // ours in simplified texts, other words in traditional ones
};

// The table; an unreadable or malformed file fails the calling test.
const Table& table();
// The characters of a UTF-8 text, each as its bytes.
std::vector<std::string> characters(const std::string& text);
// A CJK unified ideograph (U+4E00 to U+9FFF).
bool isHan(const std::string& character);
// The simplified-only characters of a text (empty when there is none).
std::string simplifiedOnly(const std::string& text);
// The traditional forms of the table found in a text.
std::string traditionalForms(const std::string& text);

}  // namespace chinese_scripts
