// The prices and numbers the player reads in the instructions and the continue dialog, in every
// language, are the ones the rules charge and count: read from the layouts as the game loads them.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "board/rules/Rules.h"

namespace {

// Walks the tree depth first, a node before its children. Missing fields fall back to an empty
// string or array, so a node without children ends the recursion. Each node must be a JSON object,
// or value() throws.
void collectTexts(const nlohmann::json& node, std::vector<std::string>& out) {
    if (node.value("type", "") == "text") out.push_back(node.value("text", ""));
    for (const auto& child : node.value("children", nlohmann::json::array())) collectTexts(child, out);
}

// Returns an empty list if the file can't be opened, which the test reports as a failure;
// malformed JSON throws instead. The macro must be a string literal, because it is joined to the
// path at compile time.
std::vector<std::string> layoutTexts(const std::string& file) {
    std::ifstream in(std::string(LANTILO_TEST_SOURCE_DIR "/../res/") + file);
    std::vector<std::string> texts;
    if (!in) return texts;
    collectTexts(nlohmann::json::parse(in)["root"], texts);
    return texts;
}

TEST(PricesOnScreen, InstructionsAndContinueDialogShowTheRulesNumbers) {
    struct Case {
        // Null stands for the game screen's layout, which holds the continue dialog in all three
        // languages; the keyword alone picks the language there.
        const char* file;
        // Picks the text (the keys' line names the tools too); its first number is checked.
        const char* keyword;
        int number;
    };
    const std::string tip = "ScenePause/LayerTip/";
    const std::string game = "SceneGame/SceneGame.csb";
    // The bonus text says "fewer than", so it must name the first count that earns nothing: were
    // the most 9, it would have to read 10.
    const Case cases[] = {
        {"EN/LayerTip.csb", "Dice", rules::kDiceCost},          {"CN/LayerTip.csb", "骰子：", rules::kDiceCost},
        {"TW/LayerTip.csb", "骰子：", rules::kDiceCost},          {"EN/LayerTip.csb", "Hammer", rules::kHammerCost},
        {"CN/LayerTip.csb", "锤子：", rules::kHammerCost},        {"TW/LayerTip.csb", "錘子：", rules::kHammerCost},
        {"EN/LayerTip.csb", "Fewer than", rules::kMostTilesForBonus + 1},
        {"CN/LayerTip.csb", "剩余不到", rules::kMostTilesForBonus + 1},
        {"TW/LayerTip.csb", "剩餘不到", rules::kMostTilesForBonus + 1},
        {"EN/LayerTip.csb", "scores", rules::kPointsFactor},    {"CN/LayerTip.csb", "×n×n", rules::kPointsFactor},
        {"TW/LayerTip.csb", "×n×n", rules::kPointsFactor},
        {nullptr, "Spend", rules::kRetryCost},                   {nullptr, "花费", rules::kRetryCost},
        {nullptr, "花費", rules::kRetryCost},
    };
    // Matches the first unbroken run of digits.
    const std::regex number("[0-9]+");
    for (const Case& c : cases) {
        const std::string file = c.file ? tip + c.file : game;
        SCOPED_TRACE(file + ": " + c.keyword);
        const std::vector<std::string> texts = layoutTexts(file);
        ASSERT_FALSE(texts.empty()) << "no texts in the layout";
        // Without this count, a keyword that matches no text would pass with nothing compared.
        int found = 0;
        for (const std::string& text : texts) {
            if (text.find(c.keyword) == std::string::npos) continue;
            ++found;
            std::smatch first;
            // Stops before stoi, which throws on an empty string.
            ASSERT_TRUE(std::regex_search(text, first, number)) << text;
            EXPECT_EQ(std::stoi(first.str()), c.number) << text;
        }
        EXPECT_EQ(found, 1) << "one text names it";
    }
}

}  // namespace
