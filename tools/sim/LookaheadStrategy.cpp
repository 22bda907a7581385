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

int LookaheadStrategy::rollout(rules::Board board, std::vector<int>& cells) {
    const int saved = mostPlentifulKind(board);
    int value = 0;
    rules::GroupInfos groups = board.groups();
    rules::FixedList<int, rules::kCells / 2> choice;
    while (!groups.empty()) {
        choice.clear();
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i].kind != saved) choice.push_back(static_cast<int>(i));
        const rules::GroupInfo g =
            choice.empty() ? groups[std::uniform_int_distribution<size_t>(0, groups.size() - 1)(random_)]
                           : groups[choice[std::uniform_int_distribution<size_t>(0, choice.size() - 1)(random_)]];
        value += clearGroup(board, g.cell);
        cells.push_back(g.cell);
        groups = board.groups();
    }
    return value + rules::bonus(board.tileCount(), rules::kBonusBase);
}

int LookaheadStrategy::chooseGroup(const rules::Board& board) {
    const rules::GroupInfos groups = board.groups();
    if (groups.empty()) return -1;
    if (!(board == expected_) || bestLine_.empty()) {
        bestLine_.clear();
        bestValue_ = -1;
    }
    std::vector<int> line;
    for (const rules::GroupInfo& g : groups) {
        for (int r = 0; r < rollouts_; ++r) {
            rules::Board next = board;
            line.assign(1, g.cell);
            const int value = clearGroup(next, g.cell) + rollout(next, line);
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
