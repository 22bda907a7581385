// Plays whole games on the real board manager, headless on the virtual clock, choosing every tap
// with a strategy, and records each stage.
#pragma once

#include <cstdint>
#include <memory>

#include "board/MahjongManager.h"
#include "tools/sim/GameResult.h"
#include "tools/sim/Strategy.h"

namespace sim {

struct GameSettings {
    StrategyKind strategy = StrategyKind::Greedy;
    uint64_t seed = 1;
    int stageLimit = 0;  // stop a game after this stage; 0: play until a stage is lost
    bool tools = false;
    int stars = 0;       // the star budget of each game when tools are on
};

class GamePlayer {
public:
    // A game never plays past this stage, whatever the settings say.
    static constexpr int kMostStages = 200;
    // Virtual seconds the board may stay busy before a game counts as stuck.
    static constexpr double kLongestWait = 600.0;

    explicit GamePlayer(GameSettings settings) : settings_(settings) {}
    // Game `index` is dealt from seed + index. The engine must have been prepared (SimEngine).
    GameResult play(int index);

private:
    enum class Wait { Touch, Lost, Stuck };
    // Builds the game screen's stand-in: a scene, a layer, the labels, the continue layer and the
    // manager, with the store set up as a new game.
    void startGame();
    // Steps the clock from event to event until the board takes touches or the game is lost.
    Wait waitForTouchOrLoss();
    // Plays one decision on the board; fills the stage's counters; false (error set) on a fault.
    bool playTurn(StageResult& stage, int* pointsGained, std::string* error);
    void clearGroupAt(int cell);

    GameSettings settings_;
    std::unique_ptr<Strategy> strategy_;
    engine::ScenePtr scene_;
    engine::NodePtr layerContinue_;
    MahjongManagerPtr manager_;
};

}  // namespace sim
