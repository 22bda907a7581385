// The simulator's board model: reading board texts, groups, clearing with fall and column shift,
// the hammer, and agreement with the real board manager move by move on random boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/tools_sim/sim_test_helpers.h"
#include "tools/sim/BoardModel.h"
#include "tools/sim/GameTable.h"

namespace simtest {
namespace {

using boardtest::Picture;
using sim::BoardModel;
using sim::Group;

// Tests BoardModel in two ways: on small hand-made boards with a known answer, and turn by turn
// against the real MahjongManager. The tables cover the text form, the listing of groups, and the
// board after a clear or a hammer blow. The agreement test gives random boards to the manager of a
// GameTable, rebuilds the model from the manager's text on every turn, makes the same move on both
// and compares the resulting texts.
TEST(BoardModelText, AcceptsUsableTextsAndRefusesTheRest) {
    const std::string full(100, '3');
    std::string gap = full;
    // A cell's character sits at row * 10 + col with row 0 at the bottom, so index 10 is (1, 0); 9
    // marks an empty cell.
    gap[10] = '9';  // a hole under the tile at (2, 0)
    std::string packing(100, '9');
    packing[1] = '2';  // a tile right of an empty column
    std::string emptyTop = full;
    for (int col = 0; col < 10; ++col) emptyTop[90 + col] = '9';
    struct Case {
        const char* what;
        std::string text;
        bool usable;
    } cases[] = {
        {"full board", full, true},
        {"empty top row", emptyTop, true},
        {"empty board", std::string(100, '9'), true},
        {"short text", full.substr(0, 99), false},
        {"long text", full + "0", false},
        {"kind 5", std::string(99, '0') + "5", false},
        {"letter", "x" + std::string(99, '0'), false},
        {"gravity broken", gap, false},
        {"packing broken", packing, false},
    };
    for (const Case& c : cases) {
        const auto model = BoardModel::fromText(c.text);
        EXPECT_EQ(model.has_value(), c.usable) << c.what;
        if (model) {
            EXPECT_EQ(model->toText(), c.text) << c.what;
        }
    }
}

TEST(BoardModelGroups, ListsGroupsInScanOrderAndKnowsWhenNoMoveIsLeft) {
    // Pictures list the top row first, and a Group holds its first cell in scan order, its kind
    // and its size. In the first case the 0s at (0, 0), (0, 1) and (1, 1) make a group of 3, the
    // 1s at (1, 0) and (2, 0) a group of 2, and the lone 2 is left out.
    struct Case {
        const char* what;
        Picture picture;
        std::vector<Group> groups;
    } cases[] = {
        {"two groups and a lone tile", {"1..", "10.", "002"}, {{cellAt(0, 0), 0, 3}, {cellAt(1, 0), 1, 2}}},
        {"an L across three rows", {"4.", "4.", "44"}, {{cellAt(0, 0), 4, 4}}},
        {"chequered, no move", {"01", "10"}, {}},
        {"empty board", {}, {}},
    };
    for (const Case& c : cases) {
        const BoardModel model = modelOf(c.picture);
        EXPECT_EQ(model.groups(), c.groups) << c.what;
        EXPECT_EQ(model.hasMove(), !c.groups.empty()) << c.what;
    }
}

TEST(BoardModelClear, ClearsGroupsWithFallAndShiftAndRemovesSingleTilesForTheHammer) {
    enum class Tool { Clear, Hammer };
    // In the second case, clearing (0, 2) removes both 1s and empties columns 1 and 2, so the last
    // column moves two places left and its 3 and 4 land in column 1. Cases with 0 removed must
    // leave the board as it was.
    struct Case {
        const char* what;
        Picture before;
        Tool tool;
        int cell;
        int removed;  // tiles cleared (clear) or 1/0 (hammer done or not)
        Picture after;
    } cases[] = {
        {"tiles above fall, emptied column closes", {"2.", "1.", "00"}, Tool::Clear, cellAt(0, 1), 2, {"2", "1"}},
        {"two middle columns emptied", {"3..4", "0113"}, Tool::Clear, cellAt(0, 2), 2, {"34", "03"}},
        {"group in the middle of a column", {"3", "1", "1", "2"}, Tool::Clear, cellAt(2, 0), 2, {"3", "2"}},
        {"a lone tile is not cleared", {"01", "10"}, Tool::Clear, cellAt(0, 0), 0, {"01", "10"}},
        {"an empty cell is not cleared", {"01", "10"}, Tool::Clear, cellAt(5, 5), 0, {"01", "10"}},
        {"hammer joins what it separated", {"1", "0", "1"}, Tool::Hammer, cellAt(1, 0), 1, {"1", "1"}},
        {"hammer on the last tile of a column", {"01"}, Tool::Hammer, cellAt(0, 0), 1, {"1"}},
        {"hammer on an empty cell", {"01"}, Tool::Hammer, cellAt(3, 0), 0, {"01"}},
    };
    for (const Case& c : cases) {
        BoardModel model = modelOf(c.before);
        // clearGroup returns a tile count and removeTile a success flag, which the inner
        // conditional turns into 1 or 0 so that both fit one expected number.
        const int removed = c.tool == Tool::Clear ? model.clearGroup(c.cell) : model.removeTile(c.cell) ? 1 : 0;
        EXPECT_EQ(removed, c.removed) << c.what;
        EXPECT_EQ(model.toText(), boardtest::textFromPicture(c.after)) << c.what;
    }
}

// Same board, same rules: every group, the end of the stage, and the board after each clear or
// hammer blow must be what the real manager makes of it, on random boards of varied shape.
class BoardModelAgreement : public SimFixture {
protected:
    static constexpr int kBoards = 40;
    static constexpr int kHammerOneIn = 6;

    // Random column heights packed from the left, and 2 to 5 kinds.
    static std::string randomBoardText(std::mt19937& rng) {
        // kindsDraw gives the highest kind, not the number of kinds: 1 means kinds 0 and 1, 4
        // means kinds 0 to 4.
        std::uniform_int_distribution<int> widthDraw(1, 10), heightDraw(1, 10), kindsDraw(1, 4);
        const int width = widthDraw(rng), maxKind = kindsDraw(rng);
        std::uniform_int_distribution<int> kindDraw(0, maxKind);
        std::string text(100, '9');
        for (int col = 0; col < width; ++col) {
            // About two columns in five are full: one third by this draw and a tenth of the rest
            // by heightDraw, 1/3 + 2/3 * 1/10 = 0.4.
            const int height = rng() % 3 == 0 ? 10 : heightDraw(rng);
            for (int row = 0; row < height; ++row) text[row * 10 + col] = static_cast<char>('0' + kindDraw(rng));
        }
        return text;
    }

    static std::vector<int> sorted(std::vector<int> cells) {
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    static ::testing::AssertionResult sameGroups(const BoardModel& model, MahjongManager& manager) {
        for (int cell = 0; cell < BoardModel::kCells; ++cell) {
            if (!model.isLive(cell)) continue;
            // Both lists are passed by address, so they are made new for each cell; entries from
            // the previous cell must not reach the next search.
            MahjongList group, visited;
            std::vector<int> cells;
            for (const auto& m : manager.getSameMahjongs(manager.board[cell / 10][cell % 10], &group, &visited, false))
                cells.push_back(m->row * 10 + m->col);
            if (sorted(cells) != sorted(model.groupCells(cell)))
                return ::testing::AssertionFailure() << "group of cell " << cell << " differs on " << model.toText();
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(BoardModelAgreement, MatchesTheBoardManagerMoveByMoveOnRandomBoards) {
    std::mt19937 rng(20261224);
    int moves = 0, hammers = 0, shifts = 0;
    for (int b = 0; b < kBoards; ++b) {
        engine::Store::shared().resetInMemory();
        // Seeds the engine's own generator per board; the rng above is separate and draws the
        // board texts, the hammer turns and the cells to play.
        engine::Random::shared().seed(static_cast<uint64_t>(b));
        sim::GameTable table;
        MahjongManager& manager = table.manager();
        engine::Store::shared().setInt(keys::STAR_NUM, 1000);
        engine::Store::shared().setString(keys::MAHJONG, randomBoardText(rng));
        manager.initMahjongs(false);  // a board without a move is dealt anew
        // Every turn removes at least one tile, so the loop ends: at the break below once no move
        // is left, or at a failed ASSERT.
        while (true) {
            ASSERT_EQ(table.waitForTouchOrLoss(), sim::GameTable::Wait::Touch);
            const auto model = BoardModel::fromText(manager.boardText());
            ASSERT_TRUE(model.has_value()) << manager.boardText();
            ASSERT_TRUE(sameGroups(*model, manager));
            ASSERT_TRUE(model->hasMove()) << "the manager takes touches on a board without a move";
            ASSERT_FALSE(manager.isGameOver());

            // The move is made on this copy; model keeps the board from before it, for drawing the
            // cell and for the failure message.
            BoardModel expected = *model;
            // Tiles fall and columns close up, so the live tiles in row 0 give the number of
            // columns.
            const int columnsBefore = static_cast<int>(std::count_if(
                manager.board[0].begin(), manager.board[0].end(), [](const MahjongPtr& m) { return m->isAlive; }));
            if (rng() % kHammerOneIn == 0) {
                std::vector<int> live;
                for (int cell = 0; cell < BoardModel::kCells; ++cell)
                    if (model->isLive(cell)) live.push_back(cell);
                const int cell = live[rng() % live.size()];
                ASSERT_TRUE(expected.removeTile(cell));
                ASSERT_TRUE(table.hammerAt(cell));
                ++hammers;
            } else {
                const auto groups = model->groups();
                const int cell = groups[rng() % groups.size()].cell;
                ASSERT_EQ(table.clearGroupAt(cell), expected.clearGroup(cell));
                ++moves;
            }
            ASSERT_EQ(manager.boardText(), expected.toText()) << "after a move on " << model->toText();
            // With 4 columns before the move, an empty (0, 3) afterwards means that fewer than 4
            // are left.
            if (expected.kindAt(0, columnsBefore - 1) == BoardModel::kEmpty) ++shifts;
            if (!expected.hasMove()) {
                EXPECT_TRUE(manager.isGameOver());
                EXPECT_EQ(static_cast<int>(manager.remainMahjongs.size()), expected.tileCount());
                break;
            }
        }
    }
    // The boards must have exercised every rule, or the agreement says little.
    EXPECT_GT(moves, kBoards);
    EXPECT_GT(hammers, 0);
    EXPECT_GT(shifts, 0);
}

}  // namespace
}  // namespace simtest
