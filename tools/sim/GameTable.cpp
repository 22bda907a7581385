// The game screen's stand-in for simulated play: a running scene holding the labels, a hidden
// continue layer and a real board manager, with the board-side steps of taps and tools.
#include "tools/sim/GameTable.h"

#include <algorithm>

#include "animation/AnimationController.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"

namespace sim {
namespace {

constexpr double kShortestStep = 1.0 / 600.0;
constexpr double kLongestStep = 1.0;
constexpr const char* kLabelFont = "FZJZJT.ttf";
constexpr float kLabelSize = 40.f;
constexpr int kCols = 10;

engine::Store& store() { return engine::Store::shared(); }

}  // namespace

// The director is shared by the whole process and is reset here, so a second table would end the
// scene of the first: keep one alive at a time.
GameTable::GameTable() {
    auto& director = engine::Director::shared();
    director.reset();
    scene_ = engine::Scene::create();
    auto layer = engine::Layer::create();
    scene_->addChild(layer);
    director.runWithScene(scene_);

    auto scoreLabel = engine::Label::create("", kLabelFont, kLabelSize);
    auto stageLabel = engine::Label::create("", kLabelFont, kLabelSize);
    auto targetLabel = engine::Label::create("", kLabelFont, kLabelSize);
    layerContinue_ = engine::Node::create();
    // This layer's visibility is the loss signal that isLost() reads, so it has to start hidden.
    layerContinue_->setVisible(false);
    for (const auto& node : {engine::NodePtr(scoreLabel), engine::NodePtr(stageLabel),
                             engine::NodePtr(targetLabel), layerContinue_})
        layer->addChild(node);
    manager_ = MahjongManager::create(layer.get(), scoreLabel, stageLabel, targetLabel, layerContinue_);
    layer->addChild(manager_);
    director.step(0.0);  // enters the scene, so that actions and timers run
}

GameTable::~GameTable() {
    manager_.reset();
    layerContinue_.reset();
    scene_.reset();
    engine::Director::shared().reset();
}

// The store is shared and keeps the last game's values, so the progress keys are all written
// afresh before the manager builds the board.
void GameTable::startNewGame(int stars) {
    MahjongManager::shuffleMahjongData();
    store().setBool(keys::CAN_CONTINUE, true);
    store().setInt(keys::CURRENT_STAGE, 1);
    store().setInt(keys::CURRENT_SCORE, 0);
    store().setInt(keys::LAST_SCORE, 0);
    store().setInt(keys::STAR_NUM, stars);
    store().flush();
    manager_->initMahjongs(true);
}

// Both checks come before the first step, so a board that is already ready costs no virtual time.
// Loss is tested first and wins even if touches are also allowed.
GameTable::Wait GameTable::waitForTouchOrLoss() {
    auto& director = engine::Director::shared();
    double waited = 0.0;
    while (true) {
        if (isLost()) return Wait::Lost;
        if (manager_->canTouch) return Wait::Touch;
        if (waited > kLongestWait) return Wait::Stuck;
        // The lower bound makes time advance even when the next event is due at once, so the wait
        // is sure to end: at 1/600 s a step, 600 s takes about 360,000 steps. The upper bound
        // keeps a distant event from being reached in one leap.
        const double dt = std::clamp(director.timeToNextEvent(), kShortestStep, kLongestStep);
        director.step(dt);
        waited += dt;
    }
}

int GameTable::clearGroupAt(int cell) {
    MahjongManager& board = *manager_;
    // Cell 37 is row 3, column 7.
    const MahjongPtr& tile = board.board[cell / kCols][cell % kCols];
    // startClearMahjongs takes no arguments, so the group reaches it through the manager's own
    // sameMahjongs list.
    board.getSameMahjongs(tile, &board.sameMahjongs, &board.visitedMahjongs, true);
    const int count = static_cast<int>(board.sameMahjongs.size());
    if (count < 2) return 0;  // the screen ignores a tap on a lone tile
    board.startClearMahjongs();
    return count;
}

bool GameTable::hammerAt(int cell) {
    // Payment comes first, so a refusal returns before the board is touched.
    if (!ScoreManager::spendStars(kHammerCost)) return false;
    MahjongManager& board = *manager_;
    // Emptied first so that nothing left from an earlier tap goes with this tile. Filling the list
    // directly also skips the two-tile minimum of clearGroupAt, which is how a lone tile can be
    // removed.
    board.sameMahjongs.clear();
    board.sameMahjongs.push_back(board.board[cell / kCols][cell % kCols]);
    board.startClearMahjongs();
    return true;
}

bool GameTable::dice() {
    if (!ScoreManager::spendStars(kDiceCost)) return false;
    // The label and hint animations are stopped before the shuffle starts, and only once the dice
    // are paid for.
    manager_->animController->animLabelRemove();
    manager_->animController->animStopHint();
    manager_->toolShuffle();
    return true;
}

}  // namespace sim
