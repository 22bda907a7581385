// Plays whole games with a strategy choosing every move, on the rules core or, faithfully, on the
// real game screen, and records each stage (and, when asked, every move).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/GameResult.h"
#include "tools/sim/Strategy.h"
#include "tools/sim/Table.h"

namespace sim {

struct GameSettings {
    StrategyKind strategy = StrategyKind::Greedy;
    uint64_t seed = 1;
    int stageLimit = 0;  // stop a game after this stage; 0: play until a stage is lost
    bool tools = false;
    int stars = 0;       // the star budget of each game when tools are on
    bool faithful = false;  // on the game screen instead of the rules core
};

class GamePlayer {
public:
    // A game never plays past this stage, whatever the settings say.
    static constexpr int kMostStages = 200;

    explicit GamePlayer(GameSettings settings) : settings_(settings) {}
    // Game `index` is dealt from seed + index. Faithful games need the engine prepared
    // (SimEngine) and play one at a time; core games may play on any number of threads. With
    // `moves`, every move is appended as a line: what was played and the board, score and stars
    // after it.
    GameResult play(int index, std::vector<std::string>* moves = nullptr) const;

private:
    // Plays one decision (a group, or a tool) on the table; counts it in `stage`, sets the group
    // points it made and, when `move` is given, the move line. False, with `error` set, when the
    // table did not do what was asked.
    bool playTurn(Table& table, Strategy& strategy, StageResult& stage, int* pointsGained, std::string* move,
                  std::string* error) const;

    GameSettings settings_;
};

}  // namespace sim
