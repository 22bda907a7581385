// Plays whole games on the real board manager, headless on the virtual clock, choosing every tap
// with a strategy, and records each stage.
#include "tools/sim/GamePlayer.h"

#include <memory>
#include <optional>

#include "board/ScoreManager.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tools/sim/BoardModel.h"
#include "tools/sim/ToolPolicy.h"

namespace sim {
namespace {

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

bool GamePlayer::playTurn(GameTable& table, Strategy& strategy, StageResult& stage, int* pointsGained,
                          std::string* error) const {
    const std::string text = table.manager().boardText();
    const std::optional<BoardModel> model = BoardModel::fromText(text);
    if (!model) {
        *error = "board text unusable: " + text;
        return false;
    }
    const int cell = strategy.chooseGroup(*model);
    if (cell < 0) {
        *error = "the board takes touches but has no group: " + text;
        return false;
    }
    if (settings_.tools) {
        const int stars = store().getInt(keys::STAR_NUM, keys::STAR_NUM_DEFAULT);
        const ToolChoice tool =
            ToolPolicy::choose(*model, cell, storedScore(), ScoreManager::getTargetScore(stage.stage), stars);
        if (tool.kind == ToolChoice::Kind::Dice && table.dice()) {
            ++stage.dice;
            *pointsGained = 0;
            return true;
        }
        if (tool.kind == ToolChoice::Kind::Hammer && table.hammerAt(tool.cell)) {
            ++stage.hammers;
            *pointsGained = ScoreManager::getScore(1);
            return true;
        }
    }
    const int expected = static_cast<int>(model->groupCells(cell).size());
    const int cleared = table.clearGroupAt(cell);
    if (cleared != expected) {
        *error = "the board cleared " + std::to_string(cleared) + " tiles where the model has " +
                 std::to_string(expected) + " on " + text;
        return false;
    }
    ++stage.moves;
    *pointsGained = ScoreManager::getScore(cleared);
    return true;
}

GameResult GamePlayer::play(int index) const {
    GameResult result;
    result.index = index;
    store().resetInMemory();
    engine::Random::shared().seed(settings_.seed + static_cast<uint64_t>(index));
    const std::unique_ptr<Strategy> strategy = makeStrategy(settings_.strategy, strategySeed(settings_.seed, index));
    GameTable table;
    table.startNewGame(settings_.tools ? settings_.stars : 0);

    StageResult stage;
    stage.stage = 1;
    int stageStartScore = 0;
    while (true) {
        const GameTable::Wait wait = table.waitForTouchOrLoss();
        if (wait == GameTable::Wait::Lost) {
            result.end = GameResult::End::Lost;
            break;
        }
        if (wait == GameTable::Wait::Stuck) {
            result.end = GameResult::End::Failed;
            result.error = "the board stayed busy for " + std::to_string(static_cast<int>(GameTable::kLongestWait)) +
                           " s in stage " + std::to_string(stage.stage);
            break;
        }
        const int scoreBefore = storedScore();
        int gained = 0;
        if (!playTurn(table, *strategy, stage, &gained, &result.error)) {
            result.end = GameResult::End::Failed;
            break;
        }
        const bool passed = store().getBool(keys::CAN_CONTINUE, keys::CAN_CONTINUE_DEFAULT);
        if (passed && storedStage() == stage.stage) continue;  // the stage goes on

        const int scoreNow = storedScore();
        stage.passed = passed;
        stage.bonus = scoreNow - scoreBefore - gained;
        stage.points = scoreNow - stage.bonus - stageStartScore;
        stage.tilesLeft = static_cast<int>(table.manager().remainMahjongs.size());
        result.stages.push_back(stage);
        if (!passed) continue;  // on to the continue dialog
        if ((settings_.stageLimit > 0 && stage.stage >= settings_.stageLimit) || stage.stage >= kMostStages) {
            result.end = GameResult::End::StageLimit;
            break;
        }
        stage = StageResult{};
        stage.stage = storedStage();
        stageStartScore = scoreNow;
    }
    result.finalScore = storedScore();
    return result;
}

}  // namespace sim
