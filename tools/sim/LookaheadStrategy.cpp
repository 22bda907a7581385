// Monte-Carlo lookahead: plays each group's consequences out many times and follows the best line
// of play found so far (points of the groups plus the stage-end bonus).
#include "tools/sim/LookaheadStrategy.h"

#include <algorithm>

#include "board/ScoreManager.h"

namespace sim {
namespace {
int mostPlentifulKind(const BoardModel& board) {
    const auto counts = board.kindCounts();
    return static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}
}  // namespace

int LookaheadStrategy::rollout(BoardModel board, std::vector<int>& cells) {
    const int saved = mostPlentifulKind(board);
    int value = 0;
    std::vector<Group> groups = board.groups();
    std::vector<int> choice;
    while (!groups.empty()) {
        choice.clear();
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i].kind != saved) choice.push_back(static_cast<int>(i));
        const Group g = choice.empty()
                            ? groups[std::uniform_int_distribution<size_t>(0, groups.size() - 1)(random_)]
                            : groups[choice[std::uniform_int_distribution<size_t>(0, choice.size() - 1)(random_)]];
        board.clearGroup(g.cell);
        value += ScoreManager::getScore(g.size);
        cells.push_back(g.cell);
        groups = board.groups();
    }
    return value + ScoreManager::getBonusScore(board.tileCount(), BoardModel::kBonusBase);
}

int LookaheadStrategy::chooseGroup(const BoardModel& board) {
    const std::vector<Group> groups = board.groups();
    if (groups.empty()) return -1;
    if (!(board == expected_) || bestLine_.empty()) {
        bestLine_.clear();
        bestValue_ = -1;
    }
    std::vector<int> line;
    for (const Group& g : groups) {
        for (int r = 0; r < rollouts_; ++r) {
            BoardModel next = board;
            next.clearGroup(g.cell);
            line.assign(1, g.cell);
            const int value = ScoreManager::getScore(g.size) + rollout(next, line);
            if (value > bestValue_) {
                bestValue_ = value;
                bestLine_ = line;
            }
        }
    }
    const int cell = bestLine_.front();
    expected_ = board;
    const int cleared = expected_.clearGroup(cell);
    bestValue_ -= ScoreManager::getScore(cleared);
    bestLine_.erase(bestLine_.begin());
    return cell;
}

}  // namespace sim
