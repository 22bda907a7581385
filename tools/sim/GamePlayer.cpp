// Plays whole games on the real board manager, headless on the virtual clock, choosing every tap
// with a strategy, and records each stage.
#include "tools/sim/GamePlayer.h"

#include <algorithm>
#include <optional>
#include <string>

#include "animation/AnimationController.h"
#include "board/ScoreManager.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tools/sim/BoardModel.h"
#include "tools/sim/ToolPolicy.h"

namespace sim {
namespace {

constexpr double kShortestStep = 1.0 / 600.0;
constexpr double kLongestStep = 1.0;
constexpr const char* kLabelFont = "FZJZJT.ttf";

engine::Store& store() { return engine::Store::shared(); }
int storedScore() { return store().getInt(keys::CURRENT_SCORE, keys::CURRENT_SCORE_DEFAULT); }
int storedStage() { return store().getInt(keys::CURRENT_STAGE, keys::CURRENT_STAGE_DEFAULT); }

// The strategy's own seed for a game, well apart from its neighbours' (splitmix64).
uint64_t strategySeed(uint64_t seed, int index) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(index) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void GamePlayer::startGame() {
    auto& director = engine::Director::shared();
    director.reset();
    scene_ = engine::Scene::create();
    auto layer = engine::Layer::create();
    scene_->addChild(layer);
    director.runWithScene(scene_);

    auto scoreLabel = engine::Label::create("", kLabelFont, 40.f);
    auto stageLabel = engine::Label::create("", kLabelFont, 40.f);
    auto targetLabel = engine::Label::create("", kLabelFont, 40.f);
    layerContinue_ = engine::Node::create();
    layerContinue_->setVisible(false);
    for (const auto& node : {engine::NodePtr(scoreLabel), engine::NodePtr(stageLabel),
                             engine::NodePtr(targetLabel), layerContinue_})
        layer->addChild(node);
    manager_ = MahjongManager::create(layer.get(), scoreLabel, stageLabel, targetLabel, layerContinue_);
    layer->addChild(manager_);
    director.step(0.0);  // enters the scene, so that actions and timers run

    MahjongManager::shuffleMahjongData();
    store().setBool(keys::CAN_CONTINUE, true);
    store().setInt(keys::CURRENT_STAGE, 1);
    store().setInt(keys::CURRENT_SCORE, 0);
    store().setInt(keys::LAST_SCORE, 0);
    store().setInt(keys::STAR_NUM, settings_.tools ? settings_.stars : 0);
    store().flush();
    manager_->initMahjongs(true);
}

GamePlayer::Wait GamePlayer::waitForTouchOrLoss() {
    auto& director = engine::Director::shared();
    double waited = 0.0;
    while (true) {
        if (layerContinue_->isVisible()) return Wait::Lost;
        if (manager_->canTouch) return Wait::Touch;
        if (waited > kLongestWait) return Wait::Stuck;
        const double dt = std::clamp(director.timeToNextEvent(), kShortestStep, kLongestStep);
        director.step(dt);
        waited += dt;
    }
}

void GamePlayer::clearGroupAt(int cell) {
    MahjongManager& board = *manager_;
    const MahjongPtr& tile = board.board[cell / BoardModel::kCols][cell % BoardModel::kCols];
    board.getSameMahjongs(tile, &board.sameMahjongs, &board.visitedMahjongs, true);
    board.startClearMahjongs();
}

bool GamePlayer::playTurn(StageResult& stage, int* pointsGained, std::string* error) {
    const std::optional<BoardModel> model = BoardModel::fromText(manager_->boardText());
    if (!model) {
        *error = "board text unusable: " + manager_->boardText();
        return false;
    }
    const int cell = strategy_->chooseGroup(*model);
    if (cell < 0) {
        *error = "the board takes touches but has no group: " + manager_->boardText();
        return false;
    }
    ToolChoice tool;
    if (settings_.tools) {
        const int stars = store().getInt(keys::STAR_NUM, keys::STAR_NUM_DEFAULT);
        tool = ToolPolicy::choose(*model, cell, storedScore(), ScoreManager::getTargetScore(stage.stage), stars);
    }
    auto pay = [](int cost) {
        store().setInt(keys::STAR_NUM, store().getInt(keys::STAR_NUM, keys::STAR_NUM_DEFAULT) - cost);
        store().flush();
    };
    switch (tool.kind) {
        case ToolChoice::Kind::Dice:
            pay(ToolPolicy::kDiceCost);
            manager_->animController->animLabelRemove();
            manager_->animController->animStopHint();
            manager_->toolShuffle();
            ++stage.dice;
            *pointsGained = 0;
            return true;
        case ToolChoice::Kind::Hammer:
            pay(ToolPolicy::kHammerCost);
            manager_->sameMahjongs.clear();
            manager_->sameMahjongs.push_back(manager_->board[tool.cell / BoardModel::kCols][tool.cell % BoardModel::kCols]);
            manager_->startClearMahjongs();
            ++stage.hammers;
            *pointsGained = ScoreManager::getScore(1);
            return true;
        case ToolChoice::Kind::None: break;
    }
    const int expected = static_cast<int>(model->groupCells(cell).size());
    clearGroupAt(cell);
    const int cleared = static_cast<int>(manager_->sameMahjongs.size());
    if (cleared != expected) {
        *error = "the board cleared " + std::to_string(cleared) + " tiles where " + std::to_string(expected) +
                 " were expected";
        return false;
    }
    ++stage.moves;
    *pointsGained = ScoreManager::getScore(cleared);
    return true;
}

GameResult GamePlayer::play(int index) {
    GameResult result;
    result.index = index;
    store().resetInMemory();
    engine::Random::shared().seed(settings_.seed + static_cast<uint64_t>(index));
    strategy_ = makeStrategy(settings_.strategy, strategySeed(settings_.seed, index));
    startGame();

    StageResult stage;
    stage.stage = 1;
    int stageStartScore = 0;
    bool stopped = false;
    while (!stopped) {
        const Wait wait = waitForTouchOrLoss();
        if (wait == Wait::Lost) {
            result.end = GameResult::End::Lost;
            break;
        }
        if (wait == Wait::Stuck) {
            result.end = GameResult::End::Failed;
            result.error = "the board stayed busy for " + std::to_string(static_cast<int>(kLongestWait)) +
                           " s in stage " + std::to_string(stage.stage);
            break;
        }
        const int scoreBefore = storedScore();
        int gained = 0;
        if (!playTurn(stage, &gained, &result.error)) {
            result.end = GameResult::End::Failed;
            break;
        }
        const bool passed = store().getBool(keys::CAN_CONTINUE, keys::CAN_CONTINUE_DEFAULT);
        if (passed && storedStage() == stage.stage) continue;  // the stage goes on

        const int scoreNow = storedScore();
        stage.passed = passed;
        stage.bonus = scoreNow - scoreBefore - gained;
        stage.points = scoreNow - stage.bonus - stageStartScore;
        stage.tilesLeft = static_cast<int>(manager_->remainMahjongs.size());
        result.stages.push_back(stage);
        if (!passed) continue;  // on to the continue dialog
        if ((settings_.stageLimit > 0 && stage.stage >= settings_.stageLimit) || stage.stage >= kMostStages) {
            result.end = GameResult::End::StageLimit;
            stopped = true;
        }
        stage = StageResult{};
        stage.stage = storedStage();
        stageStartScore = scoreNow;
    }
    result.finalScore = storedScore();
    manager_.reset();
    layerContinue_.reset();
    scene_.reset();
    engine::Director::shared().reset();
    return result;
}

}  // namespace sim
