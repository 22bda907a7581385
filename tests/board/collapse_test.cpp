// Falls and column shifts: who moves, how far, in which order, and the stored text afterwards.
#include <gtest/gtest.h>

#include "animation/AnimationController.h"
#include "engine/core/Director.h"
#include "tests/board/board_helpers.h"

namespace boardtest {
namespace {

class CollapseTest : public BoardFixture {};

struct CollapseCase {
    const char* what;
    Picture before;
    Cell tapped;
    Picture after;
    std::vector<Move> falls;
    std::vector<Move> shifts;
};

TEST_F(CollapseTest, ClearMovesTilesDownThenColumnsLeft) {
    const CollapseCase cases[] = {
        {"column A..F with B and D in the group",
         {"0...", "4...", "22..", "32..", "22..", "1300"},
         {1, 0},
         {"0...", "4...", "3...", "1300"},
         {{2, 0, 1}, {4, 0, 2}, {5, 0, 2}},
         {}},
        {"bottom two of a column of five",
         {"4..", "3..", "2..", "1..", "100"},
         {0, 0},
         {"4..", "3..", "200"},
         {{2, 0, 2}, {3, 0, 2}, {4, 0, 2}},
         {}},
        {"top of a column", {"1..", "1..", "3..", "200"}, {3, 0}, {"3..", "200"}, {}, {}},
        {"column 3 of six emptied",
         {".....0", "23.142", "002134"},
         {0, 3},
         {"....0", "23.42", "00234"},
         {},
         {{0, 4, 1}, {1, 4, 1}, {0, 5, 1}, {1, 5, 1}, {2, 5, 1}}},
        {"columns 1 and 3 emptied, part of column 2 left",
         {"..2...", "314.3.", "211100"},
         {0, 1},
         {"323.", "2400"},
         {{1, 2, 1}, {2, 2, 1}},
         {{0, 2, 1}, {1, 2, 1}, {0, 4, 2}, {1, 4, 2}, {0, 5, 2}}},
        {"last occupied column emptied", {"0.", "01", "31"}, {0, 1}, {"0", "0", "3"}, {}, {}},
    };
    for (const CollapseCase& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.before);
        clearGroupAt(c.tapped.row, c.tapped.col);
        EXPECT_EQ(movesOf(manager->moveDownMahjongs), c.falls);
        EXPECT_EQ(movesOf(manager->moveLeftMahjongs), c.shifts);
        EXPECT_EQ(pictureFromText(manager->boardText()), pictureFromText(textFromPicture(c.after)));
        EXPECT_EQ(storedText(), manager->boardText());
        EXPECT_TRUE(storeIsFlushed());
        EXPECT_TRUE(boardInvariantsHold(*manager));
        for (const auto* list : {&manager->moveDownMahjongs, &manager->moveLeftMahjongs})
            for (const auto& m : *list) EXPECT_FALSE(m->isAlive);
        settle();
    }
}

TEST_F(CollapseTest, ArrivedTilesWaitHiddenInTheSceneForTheAnimation) {
    build({"4..", "3..", "1..", "100"});
    clearGroupAt(0, 0);
    for (const Move& m : movesOf(manager->moveDownMahjongs)) {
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
        const double delay =
            AnimationController::getAnimClearMahjongDelay(static_cast<int>(manager->sameMahjongs.size()), 20, false);
        struct Watch {
            engine::SpritePtr picture;
            engine::Vec2 from;
            double movedAt = -1.0;
        };
        std::vector<Watch> watches;  // first falling picture, then first shifting picture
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
            EXPECT_NEAR(watches.back().movedAt, delay + (c.falls ? 0.25 : 0.0), kFrame + 1e-6);
        }
        settle();
    }
}

TEST_F(CollapseTest, TileThatFallsAndShiftsIsInBothListsAsTwoRecords) {
    build({"..2...", "314.3.", "211100"});
    const MahjongPtr top = at(2, 2);
    clearGroupAt(0, 1);
    const MahjongList& falls = manager->moveDownMahjongs;
    const MahjongList& shifts = manager->moveLeftMahjongs;
    ASSERT_NE(std::find(falls.begin(), falls.end(), top), falls.end());
    const auto afterFall = std::find_if(shifts.begin(), shifts.end(), [&](const MahjongPtr& m) {
        return m->row == top->row - top->moveCount && m->col == top->col;
    });
    ASSERT_NE(afterFall, shifts.end());
    EXPECT_NE(*afterFall, top);
    EXPECT_EQ((*afterFall)->kind, top->kind);
    const MahjongPtr& landed = at((*afterFall)->row, (*afterFall)->col - (*afterFall)->moveCount);
    EXPECT_TRUE(landed->isAlive);
    EXPECT_EQ(landed->kind, top->kind);
    EXPECT_EQ(storedText()[landed->row * 10 + landed->col], static_cast<char>('0' + top->kind));
}

TEST_F(CollapseTest, EditsOfTheSavedTextStayInsideIt) {
    build({"00"});
    manager->mahjongData = textFromPicture({"00"});
    manager->saveMahjongData(3, 0, 0);
    manager->deleteMahjongData(0, 0);
    EXPECT_EQ(manager->mahjongData[0], '9');
    manager->saveMahjongData(4, 9, 9);
    EXPECT_EQ(manager->mahjongData[99], '4');

    manager->mahjongData = "12";
    manager->saveMahjongData(3, 9, 9);
    manager->deleteMahjongData(5, 5);
    manager->saveMahjongData(9, 0, 0);
    EXPECT_EQ(manager->mahjongData, "12");
}

}  // namespace
}  // namespace boardtest
