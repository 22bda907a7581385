// Plays whole games on the real board manager, headless on the virtual clock, choosing every tap
// with a strategy, and records each stage.
#pragma once

#include <cstdint>
#include <string>

#include "tools/sim/GameResult.h"
#include "tools/sim/GameTable.h"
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

    explicit GamePlayer(GameSettings settings) : settings_(settings) {}
    // Game `index` is dealt from seed + index. The engine must have been prepared (SimEngine).
    GameResult play(int index) const;

private:
    // Plays one decision (a group, or a tool) on the table; counts it in `stage` and sets the
    // group points it made. False, with `error` set, when the board and the model disagree.
    bool playTurn(GameTable& table, Strategy& strategy, StageResult& stage, int* pointsGained,
                  std::string* error) const;

    GameSettings settings_;
};

}  // namespace sim
