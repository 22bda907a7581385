// Building the board from the stored text: cells, pictures, geometry, labels, bad texts, no move.
#include <gtest/gtest.h>

#include <optional>

#include "animation/AnimationController.h"
#include "board/ScoreManager.h"
#include "engine/core/Director.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/board/board_helpers.h"

namespace boardtest {
namespace {

// Puts a text into the store, lets the manager build its board from it, and compares the resulting
// records, sprites, labels and stored text. Text and grid share one index, row * 10 + column with
// row 0 at the bottom; digits 0 to 4 are kinds and 9 is an empty cell. A text that is unusable or
// offers no move makes the manager deal anew and store that deal, so a picture meant to be kept
// needs two equal neighbours. Several tests build more than once on the same manager, which also
// shows that nothing of the previous board stays behind.
class BoardModelTest : public BoardFixture {};

TEST_F(BoardModelTest, DealIsAFullBoardOfHundredTileDigits) {
    for (int deal = 0; deal < 50; ++deal) {
        MahjongManager::shuffleMahjongData();
        const std::string text = storedText();
        ASSERT_EQ(text.size(), 100u);
        // A 9 would mark an empty cell, so this range also proves that the deal leaves no gap.
        for (char c : text) ASSERT_TRUE(c >= '0' && c <= '4') << text;
    }
}

TEST_F(BoardModelTest, TextIndexIsRowTimesTenPlusColumnFromTheBottom) {
    // Index 10 is (1, 0) and index 11 is (1, 1), hence the 0 and the 4 expected there. The 0 at
    // (1, 0) above the 0 at (0, 0) is the only pair; without it the board would have no move and
    // be replaced by a new deal.
    engine::Store::shared().setString(keys::MAHJONG, "0123401234" + std::string("04") + std::string(88, '9'));
    manager->initMahjongs(false);
    EXPECT_EQ(at(0, 0)->kind, 0);
    EXPECT_EQ(at(0, 1)->kind, 1);
    EXPECT_EQ(at(0, 5)->kind, 0);
    EXPECT_EQ(at(1, 0)->kind, 0);
    EXPECT_EQ(at(1, 1)->kind, 4);
    EXPECT_EQ(manager->boardText(), storedText());
}

TEST_F(BoardModelTest, EmptyCellsAreRecordsThatAreNotAliveAndNotInTheScene) {
    build({"00"});
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            const MahjongPtr& m = at(row, col);
            ASSERT_TRUE(m);
            EXPECT_EQ(m->row, row);
            EXPECT_EQ(m->col, col);
            EXPECT_EQ(m->moveCount, 0);
            // The picture fills just (0, 0) and (0, 1); the other 98 cells must still have a
            // record, with kind 9 and a sprite without a parent.
            const bool tile = row == 0 && col < 2;
            EXPECT_EQ(m->isAlive, tile);
            EXPECT_EQ(m->kind, tile ? 0 : 9);
            EXPECT_EQ(m->sprite->getParent(), tile ? manager.get() : nullptr);
        }
    }
}

TEST_F(BoardModelTest, CellCentresFollowTileSizeAndVisibleWidth) {
    build({"00"});
    EXPECT_FLOAT_EQ(manager->mahjongWidth, kTileWidth);
    EXPECT_FLOAT_EQ(manager->mahjongHeight, kTileHeight);
    EXPECT_FLOAT_EQ(manager->originX, 60.f);
    EXPECT_FLOAT_EQ(manager->originY, 166.75f);
    // (3, 7) is empty on this board, so its sprite is placed although it is not in the scene.
    const engine::Vec2 centre = at(3, 7)->sprite->getPosition();
    EXPECT_FLOAT_EQ(centre.x, 60.f + 7 * kTileWidth);
    EXPECT_FLOAT_EQ(centre.y, 166.75f + 3 * kTileHeight);
}

TEST_F(BoardModelTest, LabelsShowStoredStageTargetAndScore) {
    build({"00"});
    EXPECT_EQ(stageLabel->getString(), "1");
    EXPECT_EQ(targetLabel->getString(), "1000");
    EXPECT_EQ(scoreLabel->getString(), "0");

    engine::Store::shared().setInt(keys::CURRENT_STAGE, 11);
    engine::Store::shared().setInt(keys::CURRENT_SCORE, 23456);
    // The build must leave the stage and score just set in place, as the labels are expected to
    // show them.
    build({"00"});
    EXPECT_EQ(stageLabel->getString(), "11");
    EXPECT_EQ(targetLabel->getString(), std::to_string(ScoreManager::getTargetScore(11)));
    EXPECT_EQ(scoreLabel->getString(), "23456");
}

TEST_F(BoardModelTest, ResumeAcceptsTouchAtOnceAndNewStageAfterTheOpening) {
    build({"00"}, false);
    EXPECT_TRUE(manager->canTouch);

    build({"00"}, true);
    EXPECT_FALSE(manager->canTouch);
    // The opening holds touches back for 2.5 s; the tolerance is one frame, since time advances in
    // steps.
    const double opened = timeUntil([&] { return manager->canTouch; });
    EXPECT_NEAR(opened, 2.5, kFrame + 1e-9);
}

TEST_F(BoardModelTest, RebuildReplacesThePicturesOfTheOldBoard) {
    build({"00", "11"});
    // This copy of the pointer keeps the old sprite alive after its record is replaced, so its
    // parent can still be checked.
    const engine::SpritePtr old = at(1, 1)->sprite;
    build({"22"});
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_FALSE(at(1, 1)->isAlive);
    EXPECT_EQ(at(0, 1)->sprite->getParent(), manager.get());
}

// A missing, short, long or malformed stored text is treated as no stored board.
TEST_F(BoardModelTest, UnusableStoredTextIsReplacedByANewDeal) {
    // The bad texts below each differ from this usable one in a single respect, so a case can fail
    // for one reason only.
    const std::string valid = textFromPicture({"00"});
    std::string badChar = valid, gravity = valid, packing = valid, kindFive = valid;
    badChar[1] = 'x';
    gravity[20] = '1';  // (2, 0) floats over the empty (1, 0)
    packing[5] = '3';   // column 5 holds a tile right of the empty columns 2 to 4
    kindFive[0] = '5';
    struct Case {
        const char* what;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {"absent", std::nullopt},
        {"empty", std::string()},
        {"short", valid.substr(0, 99)},
        {"long", valid + "9"},
        {"letter", badChar},
        {"kind five", kindFive},
        {"gap under a tile", gravity},
        {"tile right of an empty column", packing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has left its new deal in the store, a usable text that would hide the
        // absent case.
        resetStore();
        // An absent entry is left unset, which is a different case from an entry holding an empty
        // string.
        if (c.text) engine::Store::shared().setString(keys::MAHJONG, *c.text);
        logLines.clear();
        manager->initMahjongs(false);
        EXPECT_EQ(countLogLinesStartingWith("stored board is missing or unusable"), 1);
        const std::string stored = storedText();
        ASSERT_EQ(stored.size(), 100u);
        EXPECT_EQ(stored.find_first_not_of("01234"), std::string::npos) << stored;
        EXPECT_EQ(manager->boardText(), stored);
        EXPECT_TRUE(storeIsFlushed());
        EXPECT_TRUE(boardInvariantsHold(*manager));
    }
}

TEST_F(BoardModelTest, UsableTextsWithEmptyCellsAreKept) {
    // Each picture holds a pair, across in the first and upward in the other two; otherwise the
    // missing move would replace the board even though its text is usable.
    for (const Picture& picture : {Picture{"00"}, Picture{"1.", "12", "01"}, Picture{"0", "0"}}) {
        build(picture);
        EXPECT_EQ(manager->boardText(), textFromPicture(picture));
        EXPECT_EQ(countLogLinesStartingWith("stored board is missing or unusable"), 0);
    }
}

// The new deal is shown at once, as a resumed game, even when the stage was to open.
TEST_F(BoardModelTest, BoardWithoutMoveIsReplacedByANewDealShownAtOnce) {
    // Equal kinds touch only at the corners here, which does not make a group, so the text is well
    // formed but has no move.
    const std::string noMove = textFromPicture({"01", "10"});
    build({"01", "10"}, true);
    EXPECT_NE(storedText(), noMove);
    EXPECT_EQ(storedText().find_first_not_of("01234"), std::string::npos);
    EXPECT_EQ(manager->boardText(), storedText());
    EXPECT_TRUE(storeIsFlushed());
    EXPECT_TRUE(manager->canTouch);
    EXPECT_FALSE(manager->animController->touchShield->isVisible()) << "no stage opening";
    // The hint is empty when a board has no move, so this also shows that the new deal can be
    // played.
    EXPECT_FALSE(manager->clearableMahjongs.empty()) << "the hint is the new deal's";
}

}  // namespace
}  // namespace boardtest
