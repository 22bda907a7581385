// Fuzzes the stored board text as the board manager loads it: a usable text is built exactly as
// stored, anything else is replaced by a fresh deal; then one move keeps the board sound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "board/MahjongManager.h"
#include "board/rules/Board.h"
#include "engine/core/Director.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "screens/SceneGame.h"
#include "tools/sim/SimEngine.h"

namespace {

bool isUsable(const std::string& text) { return rules::Board::fromText(text).has_value(); }

// The game screen in a running scene, kept until the process ends and never destroyed at exit,
// when the director is already gone.
std::shared_ptr<SceneGame>* current = nullptr;

SceneGame& screen() {
    if (!current) {
        sim::SimEngine::prepare(sim::SimEngine::resourceDir());
        auto& director = engine::Director::shared();
        director.reset();
        auto scene = SceneGame::createScene(false);
        current = new std::shared_ptr<SceneGame>(std::dynamic_pointer_cast<SceneGame>(scene->getChildren().front()));
        director.runWithScene(scene);
        director.step(0.0);
    }
    return **current;
}

MahjongManager& manager() { return *screen().mahjongManager; }

void dropScreen() {
    delete current;
    current = nullptr;
}

// Runs the game's frames (1/60 s each) until the board takes touches again or the stage is lost
// (the continue dialog shows); false for a lost stage.
bool settle() {
    for (int frame = 0; frame < 3600; ++frame) {
        const engine::NodePtr& lost = screen().layerContinue;
        if (lost && lost->isVisible()) return false;
        if (manager().canTouch) return true;
        engine::Director::shared().step(1.0 / 60.0);
    }
    __builtin_trap();  // neither within a minute of play: the board never came back
}

// The first tile, in cell order, with an equal right or upper neighbour; -1 when none.
int firstPairCell(const std::string& text) {
    for (int cell = 0; cell < 100; ++cell) {
        if (text[cell] == '9') continue;
        if (cell % 10 < 9 && text[cell + 1] == text[cell]) return cell;
        if (cell < 90 && text[cell + 10] == text[cell]) return cell;
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool usable = isUsable(text);
    auto& store = engine::Store::shared();
    store.setBool(keys::CAN_CONTINUE, true);
    store.setInt(keys::CURRENT_STAGE, 1);
    store.setInt(keys::CURRENT_SCORE, 0);
    store.setBool(keys::IS_DOUBLE_CLICK, false);
    store.setString(keys::MAHJONG, text);
    MahjongManager& board = manager();
    board.initMahjongs(false);
    const std::string built = board.boardText();
    if (!isUsable(built)) __builtin_trap();
    if (usable && firstPairCell(text) >= 0 && built != text) __builtin_trap();  // a playable board is kept
    if (!settle()) return 0;

    const int cell = firstPairCell(built);
    if (cell < 0) __builtin_trap();  // the board takes touches, so it has a move
    if (board.tapCell(cell).clear.cells.size() < 2) __builtin_trap();
    if (!isUsable(board.boardText())) __builtin_trap();
    const bool stageGoesOn = store.getBool(keys::CAN_CONTINUE, false) && store.getInt(keys::CURRENT_STAGE, 1) == 1;
    // Unless the stage ended (and stored the next deal), the stored text is the board.
    if (stageGoesOn && store.getString(keys::MAHJONG, "") != board.boardText()) __builtin_trap();
    if (stageGoesOn) {
        settle();
    } else {
        dropScreen();  // a fresh board instead of seconds of end-of-stage show
    }
    return 0;
}
