// Touch to cell, group search order, the tap confirmation and the clear's schedule.
#include <gtest/gtest.h>

#include <cmath>

#include "animation/AnimationController.h"
#include "board/ScoreManager.h"
#include "engine/core/Director.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/board/board_helpers.h"

namespace boardtest {
namespace {

// Follows a touch from screen point to cell, from cell to group, and on to the clear with its
// score, praise and return of touch. In double-tap mode a first tap only selects: sameMahjongs
// takes the new group and lastSameMahjongs the one before. A clear changes board, score and store
// at once, while the effects and canTouch follow on the director's clock. sameMahjongs keeps the
// cleared group until touches return, so the tests read its size before they advance the time.
class GroupsTest : public BoardFixture {};

TEST_F(GroupsTest, TouchPointMapsToTheCellUnderIt) {
    // With every cell filled, a result of -1 can only come from the position of the point, not
    // from an empty cell.
    build(Picture(10, "0000000000"));
    // The origin is the centre of (0, 0), so the outer edges lie half a tile further left and
    // down.
    const float left = 60.f - kTileWidth / 2, bottom = 166.75f - kTileHeight / 2;
    const float right = left + 10 * kTileWidth, top = bottom + 10 * kTileHeight;
    struct Case {
        const char* what;
        float x, y;
        int index;
    };
    // A cell owns its left and lower edge but not its right and upper one, so the lower-left
    // corner gives 0 while the right edge of column 9 gives -1. The huge and the NaN coordinates
    // need a range check before the conversion to int, which C++ leaves undefined for values that
    // do not fit, and NaN compares false with any bound.
    const Case cases[] = {
        {"lower-left corner of (0, 0)", left, bottom, 0},
        {"half a tile left of column 0's centre", 60.f - kTileWidth / 2, 166.75f + kTileHeight, 10},
        {"a hair further left", left - 0.001f, 300.f, -1},
        {"a hair below row 0", 100.f, bottom - 0.001f, -1},
        {"centre of (2, 3)", 60.f + 3 * kTileWidth, 166.75f + 2 * kTileHeight, 23},
        {"just inside the top right corner", right - 0.01f, top - 0.01f, 99},
        {"above row 9", 100.f, top, -1},
        {"right of column 9", right, 300.f, -1},
        {"far away", 1e30f, 1e30f, -1},
        {"not a number", NAN, 300.f, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager->whichMahjongTouched({c.x, c.y}), c.index) << c.what;
}

TEST_F(GroupsTest, TouchOnAnEmptyCellMapsToNothing) {
    // (1, 1) lies inside the grid but above the top of column 1, so the geometry alone would
    // accept it.
    build({"0", "00"});
    EXPECT_EQ(manager->whichMahjongTouched(manager->cellCentre(1, 1)), -1);
    EXPECT_EQ(manager->whichMahjongTouched(manager->cellCentre(0, 1)), 1);
}

// A tap's group goes into the selection as records in search order; the one before is kept.
TEST_F(GroupsTest, TapPutsTheGroupInSearchOrderIntoTheSelection) {
    build({"11", "00", "00"});
    EXPECT_FALSE(tap(0, 0));
    // A copy of the list, since the next tap replaces the selection it is compared with.
    const MahjongList first = manager->sameMahjongs;
    // The search tries up, down, left, right: from (0, 0) up to (1, 0), where the 1 above stops
    // it, then right to (1, 1) and down to (0, 1).
    EXPECT_EQ(cellsOf(first), (std::vector<Cell>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(first[1], at(1, 0)) << "the records of the board, not copies";
    EXPECT_EQ(manager->visitedMahjongs, first);
    for (const auto& m : first) EXPECT_EQ(m->sprite->getChildren().size(), 1u) << "framed";
    // A second tap clears only when it confirms the selected group; on another group it moves the
    // selection there.
    EXPECT_FALSE(tap(2, 0));
    EXPECT_EQ(manager->lastSameMahjongs, first);
    EXPECT_EQ(cellsOf(manager->sameMahjongs), (std::vector<Cell>{{2, 0}, {2, 1}}));
}

// The tap mode is read at every tap: a switch takes effect at the next one.
TEST_F(GroupsTest, TapsFollowTheStoredModeAtEachTap) {
    build({"113", "002"});
    EXPECT_FALSE(tap(0, 0)) << "double-tap mode selects first";
    engine::Store::shared().setBool(keys::IS_DOUBLE_CLICK, false);
    engine::Store::shared().flush();
    // The first tap selected the 0s, not this pair of 1s, so the clear cannot be the confirmation
    // of a selection. The 0s stay as a move, which keeps the stored text equal to this board.
    EXPECT_TRUE(tap(1, 1)) << "single-tap mode clears at once";
    EXPECT_FALSE(at(1, 0)->isAlive);
    EXPECT_TRUE(at(0, 0)->isAlive);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), ScoreManager::getScore(2));
    EXPECT_EQ(storedText(), manager->boardText());
}

TEST_F(GroupsTest, TapOffTheTilesOrOnALoneTileChangesNothing) {
    build({"113", "002"});
    const std::string before = storedText();
    const uint64_t flushes = engine::Store::shared().flushCount();
    // The three taps are a miss, the empty cell (5, 5) and the lone 2 at (0, 2).
    for (const int cell : {-1, 55, 2}) {
        const rules::Tap t = manager->tapCell(cell);
        EXPECT_NE(t.kind, rules::Tap::Kind::Cleared);
    }
    EXPECT_TRUE(manager->canTouch);
    EXPECT_EQ(storedText(), before);
    EXPECT_EQ(engine::Store::shared().flushCount(), flushes) << "nothing stored";
    // The last tap still leaves its search result in the selection, so a selection of one tile
    // does not mean that anything was cleared.
    EXPECT_EQ(cellsOf(manager->sameMahjongs), (std::vector<Cell>{{0, 2}})) << "the lone tile was searched";
}

// funcCanTouch comes at the clear animation's delay, plus 0.25 s after a fall and 0.1 s after
// a shift.
TEST_F(GroupsTest, TouchReturnsAfterTheClearsLastCallback) {
    struct Case {
        const char* what;
        Picture picture;
        Cell tapped;
        bool falls, shifts;
    };
    // The first picture takes the top two tiles of a column that keeps its lower ones, so nothing
    // falls and no column empties. In the last, three 1s go, the 3 falls one row and the columns
    // close up, which adds 0.25 + 0.1 = 0.35 s to the delay for a group of three.
    const Case cases[] = {
        {"top of a column", {"1..", "1..", "3..", "200"}, {3, 0}, false, false},
        {"bottom of a column", {"3..", "1..", "100"}, {0, 0}, true, false},
        {"emptied column only", {"1...", "1200"}, {0, 0}, false, true},
        {"fall and shift", {"13..", "1100"}, {0, 0}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.picture);
        clearGroupAt(c.tapped.row, c.tapped.col);
        // Taken now because the selection is empty once touches return, as checked below.
        const int n = static_cast<int>(manager->sameMahjongs.size());
        EXPECT_EQ(manager->moveDownMahjongs.empty(), !c.falls);
        EXPECT_EQ(manager->moveLeftMahjongs.empty(), !c.shifts);
        EXPECT_FALSE(manager->canTouch);
        const double expected = AnimationController::getAnimClearMahjongDelay(n, 20, false) +
                                (c.falls ? 0.25 : 0.0) + (c.shifts ? 0.1 : 0.0);
        const double back = timeUntil([&] { return manager->canTouch; });
        EXPECT_NEAR(back, expected, kFrame + 1e-6);
        EXPECT_TRUE(manager->sameMahjongs.empty());
        settle();
    }
}

// The praise picture (with its cheers) comes at the clear animation's delay, for five tiles or more.
TEST_F(GroupsTest, PraiseComesWithTheClearOfFiveOrMore) {
    // 4 and 5 lie on either side of the limit; 2 is the smallest group and 10 fills the column.
    for (const int size : {2, 4, 5, 10}) {
        SCOPED_TRACE(size);
        Picture picture;  // `size` tiles of kind 0 in column 0; a pair and a tile beside them stay
        // Rows are added from the top down, so size 5 gives "0", "0", "0", "01", "012". Once
        // column 0 is gone the two 1s remain as a move, and the stage does not end with this
        // clear.
        for (int i = 0; i < size; ++i)
            picture.push_back(std::string("0") + (i >= size - 2 ? "1" : "") + (i == size - 1 ? "2" : ""));
        build(picture);
        // Drops the sounds recorded so far, so that a cheer found later belongs to this clear.
        audio->clear();
        const double start = engine::Director::shared().elapsed();
        clearGroupAt(0, 0);
        ASSERT_EQ(manager->sameMahjongs.size(), static_cast<size_t>(size));
        settle();
        const auto cheers = effectTimes("Music/cheers.mp3");
        if (size < 5) {
            EXPECT_TRUE(cheers.empty());
            continue;
        }
        ASSERT_EQ(cheers.size(), 1u);
        EXPECT_NEAR(cheers[0] - start, AnimationController::getAnimClearMahjongDelay(size, 20, false), kFrame + 1e-6);
    }
}

// The group's points fly from the tapped tile, the first of the group, wherever it lies in it.
TEST_F(GroupsTest, FlyingScoreStartsAtTheTappedTile) {
    // The three taps hit the right end, the middle and the raised tile of the same group of four,
    // so a fixed corner or centre of the group would not pass.
    for (const Cell tapped : {Cell{1, 3}, Cell{1, 2}, Cell{2, 1}}) {
        SCOPED_TRACE(testing::PrintToString(tapped));
        build({".1", "0111", "2323"});
        const engine::Vec2 centre = manager->cellCentre(tapped.row, tapped.col);
        clearGroupAt(tapped.row, tapped.col);
        ASSERT_EQ(manager->sameMahjongs.size(), 4u);
        const std::string points = std::to_string(ScoreManager::getScore(4));
        // The flying label is recognised by its text among the children of the animation
        // controller, and exactly one must carry the points.
        std::vector<engine::Vec2> starts;
        for (const auto& child : manager->animController->getChildren())
            if (auto label = std::dynamic_pointer_cast<engine::Label>(child); label && label->getString() == points)
                starts.push_back(label->getPosition());
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_FLOAT_EQ(starts[0].x, centre.x);
        EXPECT_FLOAT_EQ(starts[0].y, centre.y);
        settle();
    }
}

TEST_F(GroupsTest, HammeredTileIsClearedAsAGroupOfOne) {
    build({"3", "2", "1", "00"});
    hammerAt(1, 0);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), 5);
    // The fallback of -1 tells a stored count of 0 from a missing entry.
    EXPECT_EQ(storedInt(keys::STAR_NUM, -1), 0) << "the hammer's star is paid";
    // The two 0s at the bottom remain as a move, so the store holds this board and not a next
    // deal.
    EXPECT_EQ(manager->boardText(), textFromPicture({"3", "2", "00"}));
    EXPECT_EQ(storedText(), manager->boardText());
    EXPECT_TRUE(storeIsFlushed());
    EXPECT_EQ(cellsOf(manager->sameMahjongs), (std::vector<Cell>{{1, 0}}));
    // The 2 and the 3 above the hammered tile each fall one row, and the lists name the rows they
    // left.
    EXPECT_EQ(movesOf(manager->moveDownMahjongs), (std::vector<Move>{{2, 0, 1}, {3, 0, 1}}));
}

}  // namespace
}  // namespace boardtest
