// Monte-Carlo lookahead: plays each group's consequences out many times and follows the best line
// of play found so far (points of the groups plus the stage-end bonus).
#pragma once

#include <array>
#include <vector>

#include "tools/sim/FastRandom.h"
#include "tools/sim/Strategy.h"

namespace sim {

class LookaheadStrategy : public Strategy {
public:
    static constexpr int kDefaultRollouts = 8;

    explicit LookaheadStrategy(uint64_t seed, int rolloutsPerGroup = kDefaultRollouts)
        : random_(seed), rollouts_(rolloutsPerGroup) {}
    int chooseGroup(const rules::Board& board) override;

private:
    // Plays `board` (with `counts` tiles of each kind) to the end of the stage: groups of any kind
    // but `saved` (its most plentiful one) at random while there are such, then any. Appends a
    // cell of each group played; returns the points made plus the bonus, or, as soon as that can
    // no longer be more than `needed`, the most it could still be.
    int rollout(rules::Board board, int saved, std::array<int, rules::kKinds> counts, int needed,
                std::vector<int>& cells);

    FastRandom random_;
    int rollouts_;
    // The best line known from `expected_` on, and what it is worth from there.
    rules::Board expected_;
    std::vector<int> bestLine_;
    int bestValue_ = -1;
};

}  // namespace sim
