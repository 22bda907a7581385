// Monte-Carlo lookahead: plays each group's consequences out many times and follows the best line
// of play found so far (points of the groups plus the stage-end bonus).
#include "tools/sim/LookaheadStrategy.h"

#include <algorithm>
#include <array>

#include "board/rules/Rules.h"
#include "board/rules/Score.h"

namespace sim {
namespace {

// The points of a group of every size a board holds, looked up in the rollouts' inner loop; and
// what a kind's tiles can make at most, all in one group (a lone tile never clears).
const std::array<int, rules::kCells + 1> kPointsOfSize = [] {
    std::array<int, rules::kCells + 1> points{};
    for (int size = 0; size <= rules::kCells; ++size) points[size] = rules::points(size);
    return points;
}();
int mostPointsOf(int tiles) { return tiles >= 2 ? kPointsOfSize[tiles] : 0; }

}  // namespace

// Every group of the pool is equally likely: a start drawn from the pool falls in a group with
// odds in proportion to the group's starts, and keeping the group with odds 1 / starts evens that
// out (most groups have one). The most the rest of the stage can still make is every kind's tiles
// in one group and the bonus for the lone tiles (which never clear); once that no longer beats
// `needed`, the rollout can change nothing and stops.
int LookaheadStrategy::rollout(rules::Board board, int saved, std::array<int, rules::kKinds> counts,
                               int needed, std::vector<int>& cells) {
    int value = 0, mostPoints = 0, lone = 0;
    for (const int count : counts) {
        mostPoints += mostPointsOf(count);
        lone += count == 1 ? 1 : 0;
    }
    int mostBonus = rules::bonus(lone, rules::kBonusBase);
    for (rules::CellBits starts; (starts = board.groupStarts());) {
        const rules::CellBits spared = starts & ~board.tilesOf(saved);
        const rules::CellBits pool = spared ? spared : starts;
        const int count = rules::cellCount(pool);
        int cell = 0, groupStarts = 0;
        rules::CellBits group = 0;
        do {
            cell = rules::nthCell(pool, random_.below(count));
            group = board.groupOf(cell);
            const rules::CellBits starts = group & pool;
            groupStarts = (starts & (starts - 1)) ? rules::cellCount(starts) : 1;
        } while (groupStarts > 1 && random_.below(groupStarts) != 0);
        const int size = rules::cellCount(group), kind = board.kindAt(cell);
        value += kPointsOfSize[size];
        mostPoints -= mostPointsOf(counts[kind]);
        counts[kind] -= size;
        mostPoints += mostPointsOf(counts[kind]);
        if (counts[kind] == 1) mostBonus = rules::bonus(++lone, rules::kBonusBase);
        cells.push_back(cell);
        board.remove(group);
        if (value + mostPoints + mostBonus <= needed) return value + mostPoints + mostBonus;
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
        rules::Board next = board;
        next.remove(next.groupOf(g.cell));
        const auto counts = next.kindCounts();
        const int saved =
            static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
        const int points = kPointsOfSize[g.size];
        for (int r = 0; r < rollouts_; ++r) {
            line.assign(1, g.cell);
            const int value = points + rollout(next, saved, counts, bestValue_ - points, line);
            if (value > bestValue_) {
                bestValue_ = value;
                bestLine_ = line;
            }
        }
    }
    const int cell = bestLine_.front();
    expected_ = board;
    const rules::CellBits played = expected_.groupOf(cell);
    expected_.remove(played);
    bestValue_ -= kPointsOfSize[rules::cellCount(played)];
    bestLine_.erase(bestLine_.begin());
    return cell;
}

}  // namespace sim
