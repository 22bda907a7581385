// Monte-Carlo lookahead: plays each group's consequences out many times and follows the best line
// of play found so far (points of the groups plus the stage-end bonus).
#pragma once

#include <random>
#include <vector>

#include "tools/sim/Strategy.h"

namespace sim {

class LookaheadStrategy : public Strategy {
public:
    static constexpr int kDefaultRollouts = 8;

    explicit LookaheadStrategy(uint64_t seed, int rolloutsPerGroup = kDefaultRollouts)
        : random_(seed), rollouts_(rolloutsPerGroup) {}
    int chooseGroup(const rules::Board& board) override;

private:
    // Plays `board` (whose groups are `groups`) to the end of the stage: groups of any kind but
    // `saved` (its most plentiful one) at random while there are such, then any. Appends the cells
    // played; returns the points made plus the bonus.
    int rollout(rules::Board board, const rules::GroupSet& groups, int saved, std::vector<int>& cells);

    std::mt19937_64 random_;
    int rollouts_;
    // The best line known from `expected_` on, and what it is worth from there.
    rules::Board expected_;
    std::vector<int> bestLine_;
    int bestValue_ = -1;
    // The groups of the board to choose on, of the board after a first move, and of a rollout's
    // boards, listed in place.
    rules::GroupSet groups_, nextGroups_, spareGroups_[2];
};

}  // namespace sim
