// The game code's texts: English, simplified Chinese and traditional Chinese (the traditional
// characters, and the words a traditional-Chinese reader expects, such as 影片 for a video).
#include "platform/GameTexts.h"

namespace {

// Holds the same fifteen texts in three constant tables and hands out one of them by language
// code. The tables are filled by position, so their entries must follow the field order of
// GameTexts. GameTexts::format passes a text to snprintf, so the %d places must agree in number
// and order across the tables.
constexpr GameTexts kEnglish{
    "Stage : ",
    "Target : ",
    "%d Pop，%d Points",
    "Bonus： %d",
    "Remain： %d",
    "Consumed %d stars for DICE tool",
    "HAMMER will consume %d star",
    "Not enough stars: DICE costs %d",
    "Not enough stars: HAMMER costs %d",
    "High Score : %d",
    "Now in DOUBLE CLICK mode",
    "Now in SINGLE CLICK mode",
    "Successfully  got  %d",
    "Rewarded video",
    "Skip",
};

// Each of these Chinese characters takes three bytes in UTF-8: the dice shortage text uses 42
// bytes besides its number, which leaves seven digits in the 50-byte buffer with its terminator.
constexpr GameTexts kSimplified{
    "关卡：",
    "目标分数：",
    "%d 连消，%d 分",
    "奖励分数： %d分",
    "剩余麻将： %d个",
    "使用重排道具，消耗了%d个星星",
    "使用锤子将消耗%d个星星",
    "星星不足：重排道具需要%d个星星",
    "星星不足：锤子需要%d个星星",
    "最高分数：%d",
    "已切换至“双击消除”模式",
    "已切换至“单击消除”模式",
    "恭喜获得%d个",
    "奖励视频",
    "跳过",
};

constexpr GameTexts kTraditional{
    "關卡：",
    "目標分數：",
    "%d 連消，%d 分",
    "獎勵分數： %d分",
    "剩餘麻將： %d個",
    "使用重排道具，消耗了%d個星星",
    "使用錘子將消耗%d個星星",
    "星星不足：重排道具需要%d個星星",
    "星星不足：錘子需要%d個星星",
    "最高分數：%d",
    "已切換至「雙擊消除」模式",
    "已切換至「單擊消除」模式",
    "恭喜獲得%d個",
    "獎勵影片",
    "跳過",
};

}  // namespace

const GameTexts& GameTexts::forLanguage(int language) {
    switch (language) {
        case 1:
            return kSimplified;
        case 2:
            return kTraditional;
        default:
            return kEnglish;
    }
}

// The static_assert in the header compares only the struct's size with kCount; a text left out of
// this list would leave a null pointer at the end of the array.
std::array<const char*, GameTexts::kCount> GameTexts::all() const {
    return {stageCaption,      targetCaption, popsAndPoints, bonus,
            remaining,         diceNotice,    hammerNotice,  diceTooFewStars,
            hammerTooFewStars, highScore,     doubleTapMode, singleTapMode,
            videoReward,       videoTitle,    videoSkip};
}
