// The play API: the tap protocol in both modes, the hammer, the dice, the continue, stage ends
// inside the move that makes them, and starting a stage on a board without a move.
#include <gtest/gtest.h>

#include "board/rules/Play.h"
#include "board/rules/Rules.h"
#include "tests/board/rules/rules_helpers.h"

namespace rulestest {
namespace {

using rules::Board;
using rules::Play;
using Kind = rules::Tap::Kind;

// A game on the picture's board, stage started, with the given stars.
Play playOn(const Picture& picture, int stars = 0) {
    // The fields are set before startStage, so the stage opens with them already in place. Each
    // picture given to this helper holds at least one pair, which is why the random source is
    // expected to go unused.
    Play play;
    play.setBoard(boardOf(picture));
    play.game.stars = stars;
    play.game.canContinue = true;
    ScriptedRandom unused;
    play.startStage(unused);
    return play;
}

// Board: group A (kind 0) in the bottom row, group B (kind 1) above it, isolated tiles at the
// right. Taps name a target; the case says which tap clears which group.
TEST(RulesPlay, TapConfirmationFollowsTheTapMode) {
    // One row per tap sequence, each played on a fresh board. Taps after the clearing one are not
    // sent.
    struct Case {
        const char* taps;  // A, B, i (isolated), o (outside the tiles)
        bool doubleTap;
        int clearingTap;  // 1-based; 0 when no tap clears
        char cleared;
    };
    // In double-tap mode a group clears when it is tapped while it is the current selection. In
    // ABB the first B replaces A and the second clears B, so tap 3 clears. In AiAA the lone tile
    // drops A, tap 3 selects it again and tap 4 clears it. With double tap off, a single B is
    // enough.
    const Case cases[] = {
        {"AA", true, 2, 'A'},   {"ABB", true, 3, 'B'},  {"AiAA", true, 4, 'A'},
        {"AoAA", true, 4, 'A'}, {"ABAA", true, 4, 'A'}, {"A", true, 0, ' '},
        {"iii", true, 0, ' '},  {"B", false, 1, 'B'},   {"ii", false, 0, ' '},
    };
    // Cells are numbered row * 10 + col from the bottom left, and the last picture line is row 0.
    // So A is cell 0, B is cell 10 one row up, and i is cell 2, whose neighbours are of kinds 0
    // and 3.
    const auto cellOfTarget = [](char target) { return target == 'A' ? 0 : target == 'B' ? 10 : target == 'i' ? 2 : -1; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        Play play = playOn({"113", "002"});
        ScriptedRandom random;
        int clearedAt = 0;
        char cleared = ' ';
        // The loop ends at the first clear, because the tiles move then and the letters would no
        // longer name the same groups.
        for (int i = 0; c.taps[i] != '\0' && clearedAt == 0; ++i) {
            const rules::Tap tap = play.tap(cellOfTarget(c.taps[i]), c.doubleTap, random);
            if (tap.kind != Kind::Cleared) continue;
            clearedAt = i + 1;
            // The tapped tile comes first in the cleared list, so its cell number tells the groups
            // apart: 0 for A, 10 for B.
            cleared = tap.clear.cells.front() == 0 ? 'A' : 'B';
        }
        EXPECT_EQ(clearedAt, c.clearingTap);
        EXPECT_EQ(cleared, c.cleared);
    }
}

TEST(RulesPlay, EachTapSaysWhatItFound) {
    Play play = playOn({"113", "002"});
    ScriptedRandom random;
    EXPECT_EQ(play.tap(-1, true, random).kind, Kind::OffTiles);
    EXPECT_EQ(play.tap(55, true, random).kind, Kind::OffTiles) << "an empty cell";
    // Cell 2 has no partner. The lone tile still becomes the current selection, which is why it
    // turns up as the previous selection after the next tap, but it leaves the click count at 0.
    const rules::Tap lone = play.tap(2, true, random);
    EXPECT_EQ(lone.kind, Kind::LoneTile);
    EXPECT_EQ(cellsOf(lone.group), (std::vector<Cell>{{0, 2}}));
    EXPECT_EQ(play.clickCount(), 0);
    const rules::Tap selected = play.tap(1, true, random);
    EXPECT_EQ(selected.kind, Kind::Selected);
    // The group list starts at the tapped tile, so a tap on cell 1 gives (0,1) before (0,0).
    EXPECT_EQ(cellsOf(selected.group), (std::vector<Cell>{{0, 1}, {0, 0}}));
    EXPECT_EQ(cellsOf(play.selection()), cellsOf(selected.group));
    EXPECT_EQ(cellsOf(play.previousSelection()), (std::vector<Cell>{{0, 2}}));
    EXPECT_EQ(play.clickCount(), 1);
    // The confirming tap lands on cell 0 although the selection was made from cell 1: any tile of
    // the group confirms it.
    const rules::Tap cleared = play.tap(0, true, random);
    ASSERT_EQ(cleared.kind, Kind::Cleared);
    EXPECT_EQ(cellsOf(cleared.clear.cells), (std::vector<Cell>{{0, 0}, {0, 1}})) << "the tapped tile first";
    // Points are 5 times the square of the tile count, so two tiles give 5 * 2 * 2 = 20.
    EXPECT_EQ(cleared.clear.points, 20);
    EXPECT_EQ(play.game.score, 20);
    EXPECT_EQ(play.clickCount(), 0);
    EXPECT_TRUE(play.selection().empty()) << "a cleared group confirms nothing";
}

TEST(RulesPlay, SelectionMadeBeforeAShuffleStillConfirms) {
    // With twenty tiles of one kind, no swap can change the picture, so the group after the
    // shuffle covers the same cells. The three stars pay for the dice.
    Play play = playOn({"0000000000", "0000000000"}, 3);
    ScriptedRandom random;  // every swap draws 0: the board keeps one group of 20
    ASSERT_EQ(play.tap(0, true, random).kind, Kind::Selected);
    ASSERT_EQ(play.pressDice(random).kind, rules::Shuffle::Kind::Shuffled);
    EXPECT_EQ(play.tap(5, true, random).kind, Kind::Cleared) << "the new group holds every selected tile";
}

TEST(RulesPlay, HammerArmsClearsOneTilePaidAndDisarms) {
    // Cell 0 is a 1 with a 2 above it and a 2 to its right, so an ordinary tap there would find a
    // lone tile. Clearing it shows the hammer at work.
    Play play = playOn({"3", "2", "122"}, 1);
    ScriptedRandom random;
    EXPECT_EQ(play.pressHammer().kind, rules::HammerPress::Kind::Armed);
    EXPECT_EQ(play.tap(-1, true, random).kind, Kind::HammerMissed);
    EXPECT_TRUE(play.hammerArmed()) << "a tap off the tiles keeps it armed";
    EXPECT_EQ(play.game.stars, 1) << "and charges nothing";
    // One tap is enough even with double tap on. The star is taken here, on the hit, and not when
    // the hammer is armed.
    const rules::Tap hit = play.tap(0, true, random);
    ASSERT_EQ(hit.kind, Kind::Cleared);
    EXPECT_TRUE(hit.byHammer);
    EXPECT_EQ(hit.clear.points, 5);
    // Removing the bottom tile of column 0 drops the two tiles above it, from rows 1 and 2, by one
    // row each.
    EXPECT_EQ(movesOf(hit.clear.collapse.falls), (std::vector<MoveAt>{{1, 0, 1}, {2, 0, 1}}));
    EXPECT_EQ(play.game.stars, 0);
    EXPECT_FALSE(play.hammerArmed());
}

TEST(RulesPlay, HammerNeedsAStarToArmAndPressedTwiceDisarmsFree) {
    Play poor = playOn({"3", "2", "122"}, 0);
    EXPECT_EQ(poor.pressHammer().kind, rules::HammerPress::Kind::NoStars);
    EXPECT_FALSE(poor.hammerArmed());

    Play play = playOn({"113", "002"}, 1);
    ScriptedRandom random;
    // This tap selects group A, so there is a count of 1 for the hammer press to reset.
    play.tap(0, true, random);
    ASSERT_EQ(play.clickCount(), 1);
    EXPECT_EQ(play.pressHammer().kind, rules::HammerPress::Kind::Armed);
    EXPECT_EQ(play.clickCount(), 0) << "every hammer press starts the count again";
    EXPECT_EQ(play.pressHammer().kind, rules::HammerPress::Kind::Disarmed);
    EXPECT_EQ(play.game.stars, 1);
}

TEST(RulesPlay, DiceIsIgnoredWhileArmedAndNeedsItsStars) {
    ScriptedRandom random;
    Play armed = playOn({"113", "002"}, 5);
    armed.pressHammer();
    EXPECT_EQ(armed.pressDice(random).kind, rules::Shuffle::Kind::HammerArmed);
    EXPECT_EQ(armed.game.stars, 5);

    Play poor = playOn({"113", "002"}, 2);
    EXPECT_EQ(poor.pressDice(random).kind, rules::Shuffle::Kind::NoStars);
    EXPECT_EQ(poor.game.stars, 2);
    // The same source was handed to both refused presses, so a count of 0 covers the two of them.
    // It has to be read before the paid shuffle below, which draws from it.
    EXPECT_EQ(random.drawn(), 0u);

    Play exact = playOn({"113", "002"}, 3);
    EXPECT_EQ(exact.pressDice(random).kind, rules::Shuffle::Kind::Shuffled);
    EXPECT_EQ(exact.game.stars, 0);
}

// A shuffle may leave no pair: the stage ends at once, with no points for the shuffle.
TEST(RulesPlay, ShuffleThatLeavesNoPairEndsTheStage) {
    // Column 0 reads 1, 1, 0 from the bottom up, so the stage starts with one pair, and three
    // stars are exactly the price of the shuffle.
    Play play = playOn({"0", "1", "1"}, 3);
    // Live cells 0, 10, 20 (kinds 1 1 0): swap(0,1) keeps 1 1 0, swap(1,2) gives 1 0 1.
    ScriptedRandom random({1, 2, 2});
    const rules::Shuffle shuffle = play.pressDice(random);
    ASSERT_EQ(shuffle.kind, rules::Shuffle::Kind::Shuffled);
    ASSERT_TRUE(shuffle.after.stageEnd.has_value());
    EXPECT_EQ(shuffle.after.test.passed.size(), 3u);
    // Three tiles left give 2000 - 20 * 3 * 3 = 1820. The score was 0 before, so the total is also
    // 1820, which passes the 1000 of stage 1.
    EXPECT_EQ(shuffle.after.stageEnd->bonus, 2000 - 20 * 9);
    EXPECT_EQ(play.game.score, 2000 - 20 * 9);
    EXPECT_EQ(play.phase(), Play::Phase::Waiting);
    EXPECT_EQ(play.board().tileCount(), 100) << "the next stage's board is dealt at once";
}

TEST(RulesPlay, LastClearSettlesTheStageAndDealsTheNextBoard) {
    // Clearing the pair leaves nine tiles without a partner, so this one tap also ends the stage.
    Play play = playOn(pairAndIsolated(9));
    play.game.stage = 2;
    // The numbers meet the target of stage 2 exactly: 2100 + 20 for the pair is 2120, and the
    // bonus for nine tiles, 2000 - 20 * 81 = 380, brings it to 2500.
    play.game.score = 2100;
    ScriptedRandom random;
    const rules::Tap tap = play.tap(0, false, random);
    ASSERT_EQ(tap.kind, Kind::Cleared);
    const rules::AfterMove& after = tap.clear.after;
    ASSERT_TRUE(after.stageEnd.has_value());
    EXPECT_EQ(after.scoreBeforeBonus, 2120);
    EXPECT_EQ(after.stageEnd->bonus, 380);
    EXPECT_TRUE(after.stageEnd->passed);
    EXPECT_EQ(play.game.stage, 3);
    EXPECT_EQ(play.board().text(), std::string(100, '0')) << "dealt from the given stream";
    // A deal takes one draw per cell, and the clear itself takes none. An unscripted source
    // returns the lowest value each time, hence a board of kind 0 throughout.
    EXPECT_EQ(random.drawn(), 100u);
    EXPECT_EQ(play.tap(0, false, random).kind, Kind::Refused) << "no tap until the next stage starts";
    EXPECT_EQ(play.pressHammer().kind, rules::HammerPress::Kind::Refused);
}

TEST(RulesPlay, ContinueOnlyAfterALossAndWithSixStars) {
    ScriptedRandom random;
    // Ten tiles left earn no bonus, so the total after the pair stays at 500 + 20 = 520, short of
    // 1000, and the stage is lost.
    Play play = playOn(pairAndIsolated(10), 5);
    // The continue goes back to this score, not to the 520 reached when the stage was lost.
    play.game.lastScore = 500;
    EXPECT_FALSE(play.pressRetry().paid) << "not while the stage is played";
    play.game.score = 500;
    ASSERT_TRUE(play.tap(0, false, random).clear.after.stageEnd.has_value());
    ASSERT_FALSE(play.game.canContinue);
    EXPECT_FALSE(play.pressRetry().paid) << "five stars are not enough";
    EXPECT_EQ(play.game.stars, 5);
    play.game.stars = 6;
    const rules::Retry retry = play.pressRetry();
    ASSERT_TRUE(retry.paid);
    EXPECT_EQ(retry.restart.fromScore, 520);
    EXPECT_EQ(retry.restart.toScore, 500);
    EXPECT_EQ(play.game.stars, 0);
    EXPECT_TRUE(play.game.canContinue);
    // Paying only restores the numbers; the stage still has to be started. With draws of 0, a deal
    // gives a board of one kind, so a move exists.
    EXPECT_EQ(play.startStage(random).test.over, false);
    EXPECT_EQ(play.phase(), Play::Phase::Playing);
}

TEST(RulesPlay, StageOnABoardWithoutMoveStartsOnANewDeal) {
    Play play;
    // Equal kinds touch only diagonally here, which does not make a group, so the board has no
    // move from the start.
    play.setBoard(boardOf({"12", "21"}));
    std::vector<int> draws(100, 0);  // a board of one kind: every tile has a partner
    ScriptedRandom random(draws);
    const rules::StageStart start = play.startStage(random);
    EXPECT_TRUE(start.redealt);
    // deadTest keeps the result for the board that was replaced, while test belongs to the new
    // deal.
    EXPECT_TRUE(start.deadTest.over);
    EXPECT_FALSE(start.test.over);
    EXPECT_EQ(play.board().text(), std::string(100, '0'));
    EXPECT_EQ(cellsOf(play.hint()).size(), 100u);
}

TEST(RulesPlay, NewGameDealsAndStartsFromStageOne) {
    Play play;
    play.game.stage = 4;
    play.game.score = 9000;
    play.game.stars = 2;
    // The checks count tiles and never look at kinds, so they hold for whatever this seed deals.
    SeededRandom random(5);
    play.newGame(random);
    EXPECT_EQ(play.board().tileCount(), 100);
    EXPECT_EQ(play.game.stage, 1);
    EXPECT_EQ(play.game.score, 0);
    EXPECT_EQ(play.game.stars, 2);
    // A new game deals the board but does not open the stage; startStage is the separate step that
    // moves the phase to Playing.
    EXPECT_EQ(play.phase(), Play::Phase::Waiting);
}

}  // namespace
}  // namespace rulestest
