// Monte-Carlo lookahead: plays each group's consequences out many times and follows the best line
// of play found so far (points of the groups plus the stage-end bonus).
#include "tools/sim/LookaheadStrategy.h"

#include <algorithm>

#include "board/rules/Rules.h"
#include "board/rules/Score.h"

namespace sim {
namespace {

int mostPlentifulKind(const rules::Board& board) {
    const auto counts = board.kindCounts();
    return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// Clears the group holding `cell`; returns its points.
int clearGroup(rules::Board& board, int cell) {
    const rules::CellList group = board.group(cell);
    board.clear(group);
    return rules::points(static_cast<int>(group.size()));
}

}  // namespace

int LookaheadStrategy::rollout(rules::Board board, const rules::GroupSet& groups, int saved,
                               std::vector<int>& cells) {
    int value = 0;
    const rules::GroupSet* now = &groups;
    rules::GroupSet* spare[2] = {&spareGroups_[0], &spareGroups_[1]};
    rules::FixedList<int, rules::kCells / 2> choice;
    for (int turn = 0; !now->infos.empty(); ++turn) {
        const rules::GroupInfos& infos = now->infos;
        choice.clear();
        for (size_t i = 0; i < infos.size(); ++i)
            if (infos[i].kind != saved) choice.push_back(static_cast<int>(i));
        const size_t chosen = choice.empty()
                                  ? std::uniform_int_distribution<size_t>(0, infos.size() - 1)(random_)
                                  : choice[std::uniform_int_distribution<size_t>(0, choice.size() - 1)(random_)];
        value += rules::points(infos[chosen].size);
        cells.push_back(infos[chosen].cell);
        rules::GroupSet* after = spare[turn % 2];
        board.removeGroup(*now, chosen, *after);
        now = after;
    }
    return value + rules::bonus(board.tileCount(), rules::kBonusBase);
}

int LookaheadStrategy::chooseGroup(const rules::Board& board) {
    board.listGroups(groups_);
    if (groups_.infos.empty()) return -1;
    if (!(board == expected_) || bestLine_.empty()) {
        bestLine_.clear();
        bestValue_ = -1;
    }
    std::vector<int> line;
    for (size_t i = 0; i < groups_.infos.size(); ++i) {
        const rules::GroupInfo& g = groups_.infos[i];
        rules::Board next = board;
        next.removeGroup(groups_, i, nextGroups_);
        const int saved = mostPlentifulKind(next);
        for (int r = 0; r < rollouts_; ++r) {
            line.assign(1, g.cell);
            const int value = rules::points(g.size) + rollout(next, nextGroups_, saved, line);
            if (value > bestValue_) {
                bestValue_ = value;
                bestLine_ = line;
            }
        }
    }
    const int cell = bestLine_.front();
    expected_ = board;
    bestValue_ -= clearGroup(expected_, cell);
    bestLine_.erase(bestLine_.begin());
    return cell;
}

}  // namespace sim
