// The game's keys in the store, read and written in one place.
#include "board/GameStore.h"

#include "engine/core/Store.h"
#include "platform/GameKeys.h"

namespace {

// Reads and writes the game's numbers, the saved board, the hand-off codes and the settings
// through the one shared engine::Store. No copy is kept here, so each call goes to the store.
// Reads supply a default for a missing key, and the numbers and language codes are also brought
// back to allowed values. Writers set their keys first and flush last.
engine::Store& store() { return engine::Store::shared(); }

void setInt(const char* key, int value) {
    store().setInt(key, value);
    store().flush();
}

void setBool(const char* key, bool value) {
    store().setBool(key, value);
    store().flush();
}

}  // namespace

// clamped() runs last, on the complete set of numbers. The corrected values are only returned, not
// written back.
rules::Game GameStore::loadGame() {
    rules::Game game;
    game.stage = store().getInt(keys::CURRENT_STAGE, keys::CURRENT_STAGE_DEFAULT);
    game.score = store().getInt(keys::CURRENT_SCORE, keys::CURRENT_SCORE_DEFAULT);
    game.lastStage = store().getInt(keys::LAST_STAGE, keys::LAST_STAGE_DEFAULT);
    game.lastScore = store().getInt(keys::LAST_SCORE, keys::LAST_SCORE_DEFAULT);
    game.maxScore = store().getInt(keys::MAX_SCORE, keys::MAX_SCORE_DEFAULT);
    game.stars = store().getInt(keys::STAR_NUM, keys::STAR_NUM_DEFAULT);
    game.canContinue = store().getBool(keys::CAN_CONTINUE, keys::CAN_CONTINUE_DEFAULT);
    return game.clamped();
}

// The last stage, the best score and the stars are not written, so the store keeps the ones it
// has.
void GameStore::saveNewGame(const rules::Game& game, const rules::Board& board) {
    saveBoard(board);
    store().setBool(keys::CAN_CONTINUE, game.canContinue);
    store().setInt(keys::CURRENT_STAGE, game.stage);
    store().setInt(keys::CURRENT_SCORE, game.score);
    store().setInt(keys::LAST_SCORE, game.lastScore);
    store().flush();
}

void GameStore::saveStars(const rules::Game& game) { setInt(keys::STAR_NUM, game.stars); }

void GameStore::saveScore(const rules::Game& game) { setInt(keys::CURRENT_SCORE, game.score); }

// LAST_SCORE is written on a pass but not on a loss, so after a loss the store still holds the
// earlier value beside the new LAST_STAGE.
void GameStore::saveStageEnd(const rules::Game& game, const rules::StageEnd& end) {
    saveScore(game);
    store().setBool(keys::CAN_CONTINUE, game.canContinue);
    store().setInt(keys::CURRENT_STAGE, game.stage);
    if (end.passed) {
        store().setInt(keys::LAST_SCORE, game.lastScore);
        if (end.newBest) store().setInt(keys::MAX_SCORE, game.maxScore);
    } else {
        store().setInt(keys::LAST_STAGE, game.lastStage);
    }
    store().flush();
}

void GameStore::saveRetry(const rules::Game& game) {
    store().setInt(keys::STAR_NUM, game.stars);
    store().setInt(keys::CURRENT_STAGE, game.stage);
    store().setInt(keys::CURRENT_SCORE, game.score);
    store().setBool(keys::CAN_CONTINUE, game.canContinue);
    store().flush();
}

// Starts from the stored numbers and writes back the star count alone. A rules::Game loaded
// earlier does not see the change until it is loaded again.
void GameStore::addStars(int count) {
    rules::Game game = loadGame();
    game.addStars(count);
    saveStars(game);
}

// Empty text stands for a board that was never saved; the caller has to deal one.
std::string GameStore::loadBoardText() { return store().getString(keys::MAHJONG, ""); }

void GameStore::saveBoard(const rules::Board& board) {
    store().setString(keys::MAHJONG, board.text());
    store().flush();
}

int GameStore::enterCode() { return store().getInt(keys::ON_ENTER_CODE, keys::CODE_NONE); }

// Writes the same value enterCode() falls back to, so a cleared code and a missing one read alike.
void GameStore::clearEnterCode() { setInt(keys::ON_ENTER_CODE, keys::CODE_NONE); }

void GameStore::setVideoCallCode(int code) { setInt(keys::ON_ENTER_CODE_VIDEO_CALL, code); }

bool GameStore::doubleTap() { return store().getBool(keys::IS_DOUBLE_CLICK, keys::IS_DOUBLE_CLICK_DEFAULT); }

void GameStore::setDoubleTap(bool on) { setBool(keys::IS_DOUBLE_CLICK, on); }

bool GameStore::musicOn() { return store().getBool(keys::IS_MUSIC_ON, keys::IS_MUSIC_ON_DEFAULT); }

void GameStore::setMusicOn(bool on) { setBool(keys::IS_MUSIC_ON, on); }

int GameStore::language() {
    const int code = store().getInt(keys::LANGUAGE_INT, keys::LANGUAGE_INT_DEFAULT);
    // A stored 3 or -1, for example, reads as 0.
    return code == 1 || code == 2 ? code : 0;
}

std::string GameStore::languageStr() {
    const std::string code = store().getString(keys::LANGUAGE_STR, keys::LANGUAGE_STR_DEFAULT);
    return code == "CN" || code == "TW" ? code : keys::LANGUAGE_STR_DEFAULT;
}

// The values are stored as given; language() and languageStr() check them when they are read.
void GameStore::saveLanguage(int language, const std::string& languageStr) {
    store().setString(keys::LANGUAGE_STR, languageStr);
    store().setInt(keys::LANGUAGE_INT, language);
    store().flush();
}
