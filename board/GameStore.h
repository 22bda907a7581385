// The game's keys in the store, read and written in one place: every number read is kept inside
// its range (a damaged or edited store never reaches the rules out of range), and each player
// operation's writes are listed here. Each write is followed by a flush, which the operation's
// Store::FlushGroup gathers into one. The daily bonus's own bookkeeping keys stay with the daily
// bonus, and the host's reward callback (platform, below this layer) posts its code itself.
#pragma once

#include <string>

#include "board/rules/Board.h"
#include "board/rules/Game.h"

class GameStore {
public:
    // --- the game's numbers ---
    static rules::Game loadGame();
    // A new game's first board and its numbers: stage 1, score 0, a game running.
    static void saveNewGame(const rules::Game& game, const rules::Board& board);
    static void saveStars(const rules::Game& game);
    static void saveScore(const rules::Game& game);
    // The values a stage result changes: passed, the next stage, the score it ends on and perhaps
    // a best score; lost, the stage to replay and stage 1.
    static void saveStageEnd(const rules::Game& game, const rules::StageEnd& end);
    // A paid continue: the stars, and the lost stage with the score it began with.
    static void saveRetry(const rules::Game& game);
    static void addStars(int count);

    // --- the saved board ---
    static std::string loadBoardText();
    static void saveBoard(const rules::Board& board);

    // --- the hand-off code a screen consumes once it has entered ---
    static int enterCode();
    static void clearEnterCode();
    // The code the host's reward callback will post when the asked-for video earns its reward.
    static void setVideoCallCode(int code);

    // --- settings and language ---
    static bool doubleTap();
    static void setDoubleTap(bool on);
    static bool musicOn();
    static void setMusicOn(bool on);
    // 0 English, 1 simplified, 2 traditional Chinese; any other stored value is English.
    static int language();
    // "EN", "CN" or "TW"; any other stored text is "EN".
    static std::string languageStr();
    // Both language keys, the text first, with one flush.
    static void saveLanguage(int language, const std::string& languageStr);
};
