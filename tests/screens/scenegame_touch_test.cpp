// Board touches on the game screen: selecting, confirming and clearing groups in both tap modes.
#include "board/MahjongManager.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/screens/scenegame_helpers.h"

namespace scenegame_test {
namespace {

// Drives a started game screen with taps and presses on known cells, then checks the tile frames,
// the tap count, the stored score and the stored board. Each test calls startPlayBoard first,
// which puts the board and the tap mode in the store before it starts the screen, and confirms the
// groups that the later coordinates rely on. With double tap on, a first tap frames a group and a
// further tap on it clears it; with it off, one tap clears. A clear closes the board to touches
// until time is advanced.
class SceneGameTouch : public SceneGameFixture {
protected:
    void startPlayBoard(bool doubleTap) {
        engine::Store::shared().setString(keys::MAHJONG, boardFromRows(kPlayRows));
        engine::Store::shared().setBool(keys::IS_DOUBLE_CLICK, doubleTap);
        startScreen(false);
        // A failed ASSERT here ends this helper and not the calling test, which then runs on.
        ASSERT_TRUE(board().canTouch);
        ASSERT_EQ(groupSize(0, 0), 2u) << "group A";
        ASSERT_EQ(groupSize(0, 4), 3u) << "group B";
        ASSERT_EQ(groupSize(2, 8), 1u) << "lone tile";
    }
    // A tile shows the selection frame while its picture has a child.
    bool framed(int row, int col) const {
        return !board().board[row][col]->sprite->getChildren().empty();
    }
    int score() const { return storedInt(keys::CURRENT_SCORE, 0); }
    void tapEmptyCell() {
        // Guards the coordinate: if kPlayRows ever put a tile at (6, 3), the tap would no longer
        // be one off the tiles.
        ASSERT_FALSE(board().board[6][3]->isAlive);
        tapCell(6, 3);
    }
};

TEST_F(SceneGameTouch, DoubleTapOnAThenTwiceOnBClearsBOnly) {
    startPlayBoard(true);
    const MahjongPtr a0 = board().board[0][0];

    tapCell(0, 0);
    EXPECT_TRUE(framed(0, 0));
    EXPECT_EQ(score(), 0);

    tapCell(0, 4);
    EXPECT_FALSE(framed(0, 0)) << "the frame moves from A to B";
    EXPECT_TRUE(framed(0, 4));
    EXPECT_TRUE(framed(1, 5));
    EXPECT_EQ(score(), 0) << "B's first tap only selects it";
    // The count runs on across groups: one tap on A and one on B make 2, yet B is not cleared, so
    // the number alone does not confirm a group.
    EXPECT_EQ(screen->clickCount, 2);

    tapCell(1, 5);
    EXPECT_EQ(score(), 45) << "the second tap on B clears its three tiles";
    EXPECT_EQ(screen->clickCount, 0);
    EXPECT_FALSE(board().canTouch);
    EXPECT_TRUE(a0->isAlive);
    EXPECT_EQ(engine::Store::shared().getString(keys::MAHJONG, "").substr(0, 2), "00");

    advance(2.0);
    EXPECT_TRUE(board().canTouch);
}

TEST_F(SceneGameTouch, TapOffTheTilesRestartsTheCount) {
    startPlayBoard(true);
    tapCell(0, 0);
    tapEmptyCell();
    EXPECT_EQ(screen->clickCount, 0);
    tapCell(0, 1);
    EXPECT_TRUE(framed(0, 0));
    EXPECT_TRUE(framed(0, 1));
    EXPECT_EQ(score(), 0) << "A is only framed again";

    // The count went 1, 0, 1 and this tap makes the second in a row on A, so A clears; two tiles
    // give 5 * 2 * 2 = 20, as three give 5 * 3 * 3 = 45.
    tapCell(0, 0);
    EXPECT_EQ(score(), 20) << "the fourth tap confirms A";
}

TEST_F(SceneGameTouch, LoneTileResetsTheCountAndNeverClears) {
    startPlayBoard(true);
    tapCell(0, 0);
    tapCell(2, 8);
    EXPECT_EQ(screen->clickCount, 0);
    EXPECT_FALSE(framed(2, 8));
    tapCell(0, 0);
    EXPECT_EQ(score(), 0);
    EXPECT_TRUE(board().canTouch);
}

TEST_F(SceneGameTouch, SingleTapClearsAGroupAtOnceButNotALoneTile) {
    startPlayBoard(false);
    const std::string before = engine::Store::shared().getString(keys::MAHJONG, "");

    tapCell(2, 8);
    EXPECT_EQ(engine::Store::shared().getString(keys::MAHJONG, ""), before);
    EXPECT_TRUE(board().canTouch);

    tapCell(0, 4);
    EXPECT_EQ(score(), 45);
    EXPECT_FALSE(board().canTouch);
    // The changed board is in the store before any time has been advanced.
    EXPECT_NE(engine::Store::shared().getString(keys::MAHJONG, ""), before);
}

TEST_F(SceneGameTouch, TouchWhileTheBoardIsBusyIsNotTakenAndChangesNothing) {
    startPlayBoard(true);
    tapCell(0, 4);
    tapCell(0, 4);
    ASSERT_FALSE(board().canTouch);
    const int countBefore = screen->clickCount;

    // onTouchBegan is called directly so that its result can be checked: false means the touch was
    // not taken.
    engine::Touch touch{0, {board().originX, board().originY}};
    EXPECT_FALSE(screen->onTouchBegan(touch));
    EXPECT_EQ(screen->clickCount, countBefore);
    EXPECT_FALSE(framed(0, 0));
}

TEST_F(SceneGameTouch, EveryAcceptedTouchRestartsTheIdleHint) {
    startPlayBoard(true);
    const MahjongList hint = board().clearableMahjongs;
    ASSERT_GE(hint.size(), 2u);
    auto pulsing = [&] { return hint[0]->sprite->getNumberOfRunningActions() > 0; };

    advance(4.0);
    tapEmptyCell();
    // The tap at 4 s restarts the wait, so 8 s after the start nothing pulses yet; the hint comes
    // between 4 and 5.1 s after the tap.
    advance(4.0);
    EXPECT_FALSE(pulsing()) << "4 s after the last touch the hint still waits";
    advance(1.1);
    EXPECT_TRUE(pulsing());
}

// A press on a cell by (row, col), as a key on the focused cell makes it, is what a touch on the
// cell does: off the board or on an empty cell it restarts the count, twice on a group clears it,
// and while the board is busy it is not taken.
TEST_F(SceneGameTouch, PressOnACellIsWhatATouchOnItDoes) {
    startPlayBoard(true);
    EXPECT_TRUE(screen->pressCell(0, 0));
    EXPECT_TRUE(framed(0, 0));
    EXPECT_TRUE(screen->pressCell(6, 3)) << "an empty cell is a press off the tiles";
    EXPECT_EQ(screen->clickCount, 0);
    EXPECT_TRUE(screen->pressCell(0, 0));
    // The result true says that the press was taken, not that it hit a tile; a busy board answers
    // false.
    EXPECT_TRUE(screen->pressCell(-1, 12)) << "off the board";
    EXPECT_TRUE(screen->pressCell(0, 4));
    EXPECT_EQ(score(), 0);
    EXPECT_TRUE(screen->pressCell(1, 5));
    EXPECT_EQ(score(), 45);
    EXPECT_FALSE(screen->pressCell(0, 0)) << "the clear is still showing";
    EXPECT_EQ(score(), 45);
}

}  // namespace
}  // namespace scenegame_test
