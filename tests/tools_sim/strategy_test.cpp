// The players: greedy's choice on hand-made boards, random's legal and repeatable picks, when the
// tools are reached for, and the lookahead beating greedy on the real game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/tools_sim/sim_test_helpers.h"
#include "tools/sim/GamePlayer.h"
#include "tools/sim/GreedyStrategy.h"
#include "tools/sim/RandomStrategy.h"
#include "tools/sim/ToolPolicy.h"

namespace simtest {
namespace {

std::vector<int> sortedGroup(const rules::Board& board, int cell) {
    const rules::CellList group = board.group(cell);
    std::vector<int> cells(group.begin(), group.end());
    std::sort(cells.begin(), cells.end());
    return cells;
}

TEST(GreedyStrategy, TakesTheLargestGroupAndAmongEqualsTheFirstInScanOrder) {
    struct Case {
        const char* what;
        Picture picture;
        std::vector<int> group;  // sorted cells of the group greedy must clear
    } cases[] = {
        {"largest group high up", {"0", "0", "0", "1", "1"}, {cellAt(2, 0), cellAt(3, 0), cellAt(4, 0)}},
        {"tie of three: the bottom row's group comes first", {"2221", "0011"},
         {cellAt(0, 2), cellAt(0, 3), cellAt(1, 3)}},
        {"tie in one row: the left group comes first", {"00100"}, {cellAt(0, 0), cellAt(0, 1)}},
        {"the only pair on a board of lone tiles", {"0123", "1230", "2344"}, {cellAt(0, 2), cellAt(0, 3)}},
    };
    for (const Case& c : cases) {
        const rules::Board board = boardOf(c.picture);
        sim::GreedyStrategy greedy;
        EXPECT_EQ(sortedGroup(board, greedy.chooseGroup(board)), c.group) << c.what;
    }
}

TEST(RandomStrategy, PicksOnlyGroupsReachesEachOfThemAndRepeatsForTheSameSeed) {
    const rules::Board board = boardOf({"3311", "0022", "1144"});
    const auto groups = board.groups();
    sim::RandomStrategy first(7), second(7), other(8);
    std::set<int> picked;
    std::vector<int> firstPicks, secondPicks, otherPicks;
    for (int i = 0; i < 200; ++i) {
        const int cell = first.chooseGroup(board);
        ASSERT_GE(board.group(cell).size(), 2u);
        picked.insert(cell);
        firstPicks.push_back(cell);
        secondPicks.push_back(second.chooseGroup(board));
        otherPicks.push_back(other.chooseGroup(board));
    }
    EXPECT_EQ(picked.size(), groups.size());
    EXPECT_EQ(firstPicks, secondPicks);
    EXPECT_NE(firstPicks, otherPicks);
}

TEST(ToolPolicy, ReachesForAToolOnlyWhenTheMoveWouldEndTheStageShort) {
    using Kind = sim::ToolChoice::Kind;
    // The pair at the bottom is the last group: clearing it leaves 1,0,1 in one column.
    const Picture lastPair = {"1", "0", "1", "00"};
    struct Case {
        const char* what;
        Picture picture;
        int chosen;
        int score, target, stars;
        Kind kind;
        int hammerCell;
    } cases[] = {
        {"the stage ends on target", lastPair, cellAt(0, 0), 0, 1000, 10, Kind::None, -1},
        {"short but no stars", lastPair, cellAt(0, 0), 0, 5000, 0, Kind::None, -1},
        {"short: the blow that makes two pairs", lastPair, cellAt(0, 0), 0, 5000, 1, Kind::Hammer, cellAt(2, 0)},
        {"short, the hammer is preferred to the dice", lastPair, cellAt(0, 0), 0, 5000, 3, Kind::Hammer,
         cellAt(2, 0)},
        {"short, no blow helps: dice", {"00"}, cellAt(0, 0), 4000, 9000, 3, Kind::Dice, -1},
        {"short, no blow helps, no dice affordable", {"00"}, cellAt(0, 0), 4000, 9000, 2, Kind::None, -1},
        {"the stage goes on after the move", {"11", "00"}, cellAt(0, 0), 0, 90000, 10, Kind::None, -1},
    };
    for (const Case& c : cases) {
        const sim::ToolChoice choice =
            sim::ToolPolicy::choose(boardOf(c.picture), c.chosen, c.score, c.target, c.stars);
        EXPECT_EQ(choice.kind, c.kind) << c.what;
        if (c.kind == Kind::Hammer) {
            EXPECT_EQ(choice.cell, c.hammerCell) << c.what;
        }
    }
}

TEST(PlayerStrength, LookaheadBeatsGreedyOnTheSameDeals) {
    constexpr int kGames = 6;
    constexpr int kStages = 2;
    auto playAll = [](sim::StrategyKind kind, double* meanScore, double* meanTilesLeft) {
        const sim::GamePlayer player({kind, 500, kStages, false, 0, false});
        double score = 0.0, tiles = 0.0;
        int stages = 0;
        for (int i = 0; i < kGames; ++i) {
            const sim::GameResult r = player.play(i);
            ASSERT_NE(r.end, sim::GameResult::End::Failed) << r.error;
            score += r.finalScore;
            for (const auto& s : r.stages) {
                tiles += s.tilesLeft;
                ++stages;
            }
        }
        *meanScore = score / kGames;
        *meanTilesLeft = tiles / stages;
    };
    double greedyScore = 0, greedyTiles = 0, lookaheadScore = 0, lookaheadTiles = 0;
    playAll(sim::StrategyKind::Greedy, &greedyScore, &greedyTiles);
    playAll(sim::StrategyKind::Lookahead, &lookaheadScore, &lookaheadTiles);
    EXPECT_GT(lookaheadScore, greedyScore);
    EXPECT_LT(lookaheadTiles, greedyTiles);
}

// FNV-1a, 64 bits, as hex: the same on every platform.
std::string hashOf(const std::vector<std::string>& lines) {
    uint64_t hash = 14695981039346656037ull;
    for (const std::string& line : lines)
        for (const unsigned char c : line + "\n") hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// The lookahead's every choice on fixed deals and a fixed seed, as a hash of the move lines (the
// group played, the board, score and stars after it). Making the player faster must leave it;
// a change to its search changes it on purpose, and the new value is recorded with the reason.
TEST(LookaheadStrategy, PlaysTheRecordedMovesForAFixedSeed) {
    const sim::GamePlayer player({sim::StrategyKind::Lookahead, 2024, 2, false, 0, false});
    std::vector<std::string> moves;
    for (int i = 0; i < 3; ++i) {
        const sim::GameResult r = player.play(i, &moves);
        ASSERT_NE(r.end, sim::GameResult::End::Failed) << r.error;
    }
    EXPECT_GT(moves.size(), 100u);
    EXPECT_EQ(hashOf(moves), "cc470e5a5734879e") << moves.size() << " moves";
}

}  // namespace
}  // namespace simtest
