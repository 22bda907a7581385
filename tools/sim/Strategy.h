// How the simulator chooses the next group to clear, and the named strategies it offers.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "board/rules/Board.h"

namespace sim {

enum class StrategyKind { Random, Greedy, Lookahead };

std::optional<StrategyKind> strategyFromName(const std::string& name);
const char* strategyName(StrategyKind kind);

class Strategy {
public:
    virtual ~Strategy() = default;
    // A cell of the group to clear; the board has at least one group of two or more tiles.
    virtual int chooseGroup(const rules::Board& board) = 0;
};

// A fresh strategy for one game; `seed` drives whatever it draws (never the game's deal stream,
// so that the game's own draws are those a player's game would make).
std::unique_ptr<Strategy> makeStrategy(StrategyKind kind, uint64_t seed);

}  // namespace sim
