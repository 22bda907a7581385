// The game code's texts: every language has every text with the English text's values, the
// traditional-Chinese set is written in traditional characters, and every filled-in text fits the
// labels' buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board/rules/Rules.h"
#include "chinese_scripts_helpers.h"
#include "platform/GameTexts.h"

namespace {

using chinese_scripts::characters;
using chinese_scripts::isHan;

constexpr int kEnglish = 0, kSimplified = 1, kTraditional = 2;

// The printf conversions of a text in order ("%d%d" for "%d Pop，%d Points").
std::string conversions(const std::string& text) {
    std::string out;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t end = i + 1;
        while (end < text.size() &&
               std::string("-+ #0123456789.lhz").find(text[end]) != std::string::npos)
            ++end;
        out += text.substr(i, end - i + 1);
        i = end;
    }
    return out;
}

std::set<std::string> hanOf(int language) {
    std::set<std::string> found;
    for (const char* text : GameTexts::forLanguage(language).all())
        for (const auto& c : characters(text))
            if (isHan(c)) found.insert(c);
    return found;
}

TEST(GameTexts, EveryLanguageHasEveryTextWithTheValuesOfTheEnglishText) {
    const auto english = GameTexts::forLanguage(kEnglish).all();
    for (int language : {kSimplified, kTraditional}) {
        const auto texts = GameTexts::forLanguage(language).all();
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_NE(texts[i], nullptr) << "language " << language << " text " << i;
            EXPECT_NE(std::string(texts[i]), "") << "language " << language << " text " << i;
            EXPECT_NE(std::string(texts[i]), english[i])
                << "language " << language << " left in English";
            EXPECT_EQ(conversions(texts[i]), conversions(english[i]))
                << texts[i] << " / " << english[i];
        }
    }
    EXPECT_EQ(conversions("%d Pop，%d Points"), "%d%d");
    // Any other code is English, in the simplified font; traditional Chinese has a font of its own.
    for (int other : {-1, 3, 9})
        EXPECT_EQ(&GameTexts::forLanguage(other), &GameTexts::forLanguage(kEnglish));
    EXPECT_STREQ(GameTexts::fontFor(kEnglish), "FZJZJT.ttf");
    EXPECT_STREQ(GameTexts::fontFor(kSimplified), "FZJZJT.ttf");
    EXPECT_STREQ(GameTexts::fontFor(kTraditional), "FZJZFW.ttf");
}

TEST(GameTexts, TraditionalTextsHoldNoSimplifiedOnlyCharacterAndSimplifiedTextsNoTraditionalForm) {
    for (const char* text : GameTexts::forLanguage(kTraditional).all())
        EXPECT_EQ(chinese_scripts::simplifiedOnly(text), "") << text;
    for (const char* text : GameTexts::forLanguage(kSimplified).all())
        EXPECT_EQ(chinese_scripts::traditionalForms(text), "") << text;
    // The check sees a simplified text in the traditional set.
    EXPECT_EQ(chinese_scripts::simplifiedOnly(GameTexts::forLanguage(kSimplified).videoReward),
              "获个");
}

// Without this the check above could pass on a character the table lacks.
TEST(GameTexts, TheScriptTableHoldsEveryCharacterOurTraditionalTextsWriteOtherwise) {
    const auto& table = chinese_scripts::table();
    const std::set<std::string> traditional = hanOf(kTraditional);
    std::string unlisted;
    for (const auto& c : hanOf(kSimplified))
        if (!traditional.count(c) && !table.traditionalOf.count(c) && !table.inBothScripts.count(c))
            unlisted += c;
    EXPECT_EQ(unlisted, "");
    for (const auto& [simplified, traditionalForm] : table.traditionalOf) {
        EXPECT_NE(simplified, traditionalForm);
        EXPECT_EQ(table.traditionalOf.count(traditionalForm), 0u)
            << "a traditional form listed as simplified";
    }
}

TEST(GameTexts, TextsFilledWithTheGamesLargestValuesFitTheLabelsBuffer) {
    // Bytes a text needs with its values, without the terminating zero.
    using Needed = std::function<int(const GameTexts&)>;
    const auto one = [](const char* GameTexts::*text, int value) -> Needed {
        return [=](const GameTexts& t) { return std::snprintf(nullptr, 0, t.*text, value); };
    };
    const int most = rules::kCells;
    const std::vector<Needed> cases = {
        [&](const GameTexts& t) {
            return std::snprintf(nullptr, 0, t.popsAndPoints, most,
                                 rules::kPointsFactor * most * most);
        },
        one(&GameTexts::bonus, rules::kBonusBase),
        one(&GameTexts::remaining, most),
        one(&GameTexts::diceNotice, rules::kDiceCost),
        one(&GameTexts::hammerNotice, rules::kHammerCost),
        one(&GameTexts::diceTooFewStars, rules::kDiceCost),
        one(&GameTexts::hammerTooFewStars, rules::kHammerCost),
        one(&GameTexts::highScore, INT_MAX),
        one(&GameTexts::videoReward, rules::kVideoRewardStars),
    };
    for (int language : {kEnglish, kSimplified, kTraditional})
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_LT(cases[i](GameTexts::forLanguage(language)), GameTexts::kBufferBytes)
                << "language " << language << " case " << i;
    EXPECT_EQ(GameTexts::format("%d 連消，%d 分", 3, 45), "3 連消，45 分");
}

}  // namespace
