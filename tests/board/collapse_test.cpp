// Falls and column shifts: who moves, how far, in which order, and the stored text afterwards.
#include <gtest/gtest.h>

#include "animation/AnimationController.h"
#include "engine/core/Director.h"
#include "tests/board/board_helpers.h"

namespace boardtest {
namespace {

// Clears a group on a built board and checks the two lists the manager then holds:
// moveDownMahjongs for falls and moveLeftMahjongs for column shifts. Their records are the ones
// that left their cells, with the old row and column and the distance in moveCount; the grid, the
// text and the store already show the final board. The pictures catch up only while the director
// steps, so the lists are read right after the clear and settle() lets the animations run before
// the next board is built.
class CollapseTest : public BoardFixture {};

// The records that leave their cells are the rules' moves, in the rules' order, each carrying its
// distance; the text, the store and the grid then show the board the rules hold.
TEST_F(CollapseTest, RecordsMoveAsTheRulesSay) {
    struct Case {
        const char* what;
        Picture before;
        Cell tapped;
    };
    // In the first case the 2s at (1, 0) and (3, 0) are joined through column 1, so the 3 between
    // them falls one row and the 4 and the 0 above fall two. The pictures keep a pair of 0s after
    // the clear, because with no move left the store would receive the next deal instead of this
    // board.
    const Case cases[] = {
        {"a fall", {"0...", "4...", "22..", "32..", "22..", "1300"}, {1, 0}},
        {"a shift", {".....0", "23.142", "002134"}, {0, 3}},
        {"falls and shifts", {"..2...", "314.3.", "211100"}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.before);
        // A copy taken before the clear: the rules play the same move on it, and the manager's own
        // board is not touched.
        rules::Board expected = manager->play.board();
        const rules::Collapse collapse = expected.clear(expected.group(c.tapped.row * 10 + c.tapped.col));
        clearGroupAt(c.tapped.row, c.tapped.col);
        const auto asMoves = [](const rules::MoveList& moves) {
            std::vector<Move> out;
            // A cell index splits back into row and column, so 22 becomes (2, 2).
            for (const rules::Move& m : moves) out.push_back({m.from / 10, m.from % 10, m.distance});
            return out;
        };
        EXPECT_EQ(movesOf(manager->moveDownMahjongs), asMoves(collapse.falls));
        EXPECT_EQ(movesOf(manager->moveLeftMahjongs), asMoves(collapse.shifts));
        EXPECT_EQ(manager->boardText(), expected.text());
        EXPECT_EQ(storedText(), manager->boardText());
        EXPECT_TRUE(storeIsFlushed());
        EXPECT_TRUE(boardInvariantsHold(*manager));
        // A listed record stands for the cell that was left; the tile lives on in another record
        // at its destination.
        for (const auto* list : {&manager->moveDownMahjongs, &manager->moveLeftMahjongs})
            for (const auto& m : *list) EXPECT_FALSE(m->isAlive);
        settle();
    }
}

TEST_F(CollapseTest, ArrivedTilesWaitHiddenInTheSceneForTheAnimation) {
    build({"4..", "3..", "1..", "100"});
    clearGroupAt(0, 0);
    for (const Move& m : movesOf(manager->moveDownMahjongs)) {
        // The 3 leaves row 2 with moveCount 2 and so arrives in row 0; the 4 goes from row 3 to
        // row 1.
        const MahjongPtr& arrived = at(m.row - m.moveCount, m.col);
        EXPECT_TRUE(arrived->isAlive);
        EXPECT_EQ(arrived->sprite->getParent(), manager.get());
        EXPECT_FALSE(arrived->sprite->isVisible());
    }
    settle();
    for (int row = 0; row < 2; ++row) EXPECT_TRUE(at(row, 0)->sprite->isVisible());
}

// The fall starts at the clear animation's delay, the shift when the fall is done (0.25 s later)
// or at that delay when nothing falls: seen as the first frame a moving picture leaves its place.
TEST_F(CollapseTest, FallStartsAtTheClearDelayAndTheShiftAfterIt) {
    struct Case {
        const char* what;
        Picture picture;
        bool falls, shifts;
    };
    const Case cases[] = {
        {"fall only", {"3..", "1..", "100"}, true, false},
        {"shift only", {"1...", "1200"}, false, true},
        {"fall and shift", {"13..", "1100"}, true, true},
    };
    auto& director = engine::Director::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.picture);
        clearGroupAt(0, 0);
        ASSERT_EQ(manager->moveDownMahjongs.empty(), !c.falls);
        ASSERT_EQ(manager->moveLeftMahjongs.empty(), !c.shifts);
        // The delay depends on the size of the group, which must be read before time runs on, as
        // the selection is emptied when touches return.
        const double delay =
            AnimationController::getAnimClearMahjongDelay(static_cast<int>(manager->sameMahjongs.size()), 20, false);
        struct Watch {
            engine::SpritePtr picture;
            engine::Vec2 from;
            // A negative time means the picture has not moved yet, so only its first move is
            // recorded.
            double movedAt = -1.0;
        };
        std::vector<Watch> watches;  // first falling picture, then first shifting picture
        // With both lists filled, front() is the fall and back() the shift; with one list filled,
        // both name the same single entry.
        for (const auto* list : {&manager->moveDownMahjongs, &manager->moveLeftMahjongs})
            if (!list->empty()) watches.push_back({list->front()->sprite, list->front()->sprite->getPosition()});
        const double start = director.elapsed();
        while (director.elapsed() - start < 2.0) {
            director.step(kFrame);
            for (Watch& w : watches) {
                const engine::Vec2 at = w.picture->getPosition();
                if (w.movedAt < 0 && (at.x != w.from.x || at.y != w.from.y)) w.movedAt = director.elapsed() - start;
            }
        }
        if (c.falls) {
            EXPECT_NEAR(watches.front().movedAt, delay, kFrame + 1e-6);
        }
        if (c.shifts) {
            // In the last case the 3 at (1, 1) first falls to (0, 1), and column 1 shifts into the
            // emptied column 0 only 0.25 s later.
            EXPECT_NEAR(watches.back().movedAt, delay + (c.falls ? 0.25 : 0.0), kFrame + 1e-6);
        }
        settle();
    }
}

TEST_F(CollapseTest, TileThatFallsAndShiftsIsInBothListsAsTwoRecords) {
    build({"..2...", "314.3.", "211100"});
    // The pointer is copied because the clear puts another record into this cell, while the old
    // one is still needed for the comparison with the lists.
    const MahjongPtr top = at(2, 2);
    clearGroupAt(0, 1);
    const MahjongList& falls = manager->moveDownMahjongs;
    const MahjongList& shifts = manager->moveLeftMahjongs;
    ASSERT_NE(std::find(falls.begin(), falls.end(), top), falls.end());
    // Looks for the record at the place where the fall ends: the 2 from (2, 2) falls one row, so
    // its shift must start at (1, 2).
    const auto afterFall = std::find_if(shifts.begin(), shifts.end(), [&](const MahjongPtr& m) {
        return m->row == top->row - top->moveCount && m->col == top->col;
    });
    ASSERT_NE(afterFall, shifts.end());
    EXPECT_NE(*afterFall, top);
    EXPECT_EQ((*afterFall)->kind, top->kind);
    const MahjongPtr& landed = at((*afterFall)->row, (*afterFall)->col - (*afterFall)->moveCount);
    EXPECT_TRUE(landed->isAlive);
    EXPECT_EQ(landed->kind, top->kind);
    // The shift of one column ends at (1, 1), so character 11 of the text must be '2'.
    EXPECT_EQ(storedText()[landed->row * 10 + landed->col], static_cast<char>('0' + top->kind));
}

}  // namespace
}  // namespace boardtest
