// Clears a group chosen uniformly among the board's groups.
#pragma once

#include <random>

#include "tools/sim/Strategy.h"

namespace sim {

class RandomStrategy : public Strategy {
public:
    explicit RandomStrategy(uint64_t seed) : random_(seed) {}
    int chooseGroup(const rules::Board& board) override;

private:
    std::mt19937_64 random_;
};

}  // namespace sim
