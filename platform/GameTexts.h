// Every text the game code shows, in each of the three languages, and how labels format them.
#pragma once

#include <array>
#include <cstdio>
#include <string>

struct GameTexts {
    const char* stageCaption;       // stage opening, before the stage number
    const char* targetCaption;      // stage opening, before the target score
    const char* popsAndPoints;      // points preview: the group's size, then its points
    const char* bonus;              // stage end: the bonus points
    const char* remaining;          // stage end: the tiles left
    const char* diceNotice;         // the dice was used: its price
    const char* hammerNotice;       // the hammer is armed: its price per tile
    const char* diceTooFewStars;    // the dice was pressed with too few stars: its price
    const char* hammerTooFewStars;  // the hammer was pressed with too few stars: its price
    const char* highScore;          // main menu
    const char* doubleTapMode;      // settings: the board now clears on a second tap
    const char* singleTapMode;      // settings: the board now clears on the first tap
    const char* videoReward;        // video reward panel: the stars earned
    const char* videoTitle;         // the desktop's rewarded-video stand-in
    const char* videoSkip;          // its skip button

    static constexpr int kCount = 15;
    // The fonts of the texts: traditional Chinese has its own, the others share one.
    static constexpr const char* kSimplifiedFont = "FZJZJT.ttf";
    static constexpr const char* kTraditionalFont = "FZJZFW.ttf";
    // Labels format their texts into a buffer of this many bytes.
    static constexpr int kBufferBytes = 50;

    // The texts of a "LANGUAGE_INT" code: 1 simplified, 2 traditional Chinese, anything else
    // English.
    static const GameTexts& forLanguage(int language);
    // The font of a "LANGUAGE_INT" code.
    static const char* fontFor(int language) {
        return language == 2 ? kTraditionalFont : kSimplifiedFont;
    }

    // Every text above in declaration order, for checks that go over all of them.
    std::array<const char*, kCount> all() const;

    // A text with its values, cut to the labels' buffer.
    template <class... Values>
    static std::string format(const char* text, Values... values) {
        char buffer[kBufferBytes];
        std::snprintf(buffer, sizeof buffer, text, values...);
        return buffer;
    }
};

static_assert(sizeof(GameTexts) == GameTexts::kCount * sizeof(const char*),
              "every text of GameTexts is listed by all()");
