// Move test, stage result, the end-of-stage schedule and the way into the next stage or the dialog.
#include <gtest/gtest.h>

#include "animation/AnimationController.h"
#include "board/ScoreManager.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/board/board_helpers.h"

namespace boardtest {
namespace {

// Plays the last move of a stage on small pictures and checks both what the store holds as soon as
// that move returns and when each later effect shows on the director's clock. Expected times are
// sums of the clear animation's delay, the last fall or shift and fixed waits, compared within one
// frame. Tests that build several boards call settle in between, because the schedule of an ended
// stage runs on after the move.
constexpr const char* kApplause = "Music/applause1.mp3";

class StageEndTest : public BoardFixture {
protected:
    // A new deal fills all 100 cells with kinds 0 to 4, so a single empty cell, written as 9,
    // makes this false.
    bool isFullDeal(const std::string& text) const {
        return text.size() == 100 && text.find_first_not_of("01234") == std::string::npos;
    }
    double now() const { return engine::Director::shared().elapsed(); }
    static bool isUsable(const std::string& text) { return rules::Board::fromText(text).has_value(); }
};

// The last clear of a stage: its result is stored at once, against the total score, with the keys
// of a pass or of a loss.
TEST_F(StageEndTest, StageResultIsStoredInsideTheLastClear) {
    struct Case {
        const char* what;
        int stage, startScore, maxScore, leftOver;
        int finalScore;
        bool passed;
    };
    // Final scores add the pair's 20 points and a bonus of 2000 - 20 * n * n for n tiles left:
    // 2100 + 20 + 380 = 2500 for nine, 8000 + 20 + 0 = 8020 for ten, 500 + 20 + 2000 = 2520 for
    // none.
    const Case cases[] = {
        {"nine left meets stage 2", 2, 2100, 0, 9, 2500, true},
        {"loss above the best score", 5, 8000, 100, 10, 8020, false},
        {"pass below the best score", 1, 500, 99999, 0, 2520, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& store = engine::Store::shared();
        resetStore();
        store.setInt(keys::CURRENT_STAGE, c.stage);
        store.setInt(keys::CURRENT_SCORE, c.startScore);
        store.setInt(keys::MAX_SCORE, c.maxScore);
        // 777 and 42 mark keys that must stay untouched: a pass leaves the 42 in place, a loss the
        // 777.
        store.setInt(keys::LAST_SCORE, 777);
        store.setInt(keys::LAST_STAGE, 42);
        // Starts from the opposite of the expected flag, so a clear that never writes it fails;
        // the later read uses the same opposite as its default, which catches a missing key too.
        store.setBool(keys::CAN_CONTINUE, !c.passed);
        build(c.leftOver == 0 ? Picture{"00"} : pairAndIsolated(c.leftOver));
        logLines.clear();
        clearGroupAt(0, 0);

        EXPECT_TRUE(hasLogLine("game is over " + std::to_string(c.leftOver)));
        EXPECT_EQ(storedInt(keys::CURRENT_SCORE, -1), c.finalScore);
        EXPECT_EQ(store.getBool(keys::CAN_CONTINUE, !c.passed), c.passed);
        if (c.passed) {
            EXPECT_EQ(storedInt(keys::CURRENT_STAGE, -1), c.stage + 1);
            EXPECT_EQ(storedInt(keys::LAST_SCORE, -1), c.finalScore);
            EXPECT_EQ(storedInt(keys::LAST_STAGE, -1), 42);
            // Only a pass can raise the best score: 2500 replaces 0 and 2520 leaves 99999, while
            // the loss with 8020 leaves 100.
            EXPECT_EQ(storedInt(keys::MAX_SCORE, -1), std::max(c.maxScore, c.finalScore));
        } else {
            EXPECT_EQ(storedInt(keys::CURRENT_STAGE, -1), 1);
            EXPECT_EQ(storedInt(keys::LAST_STAGE, -1), c.stage);
            EXPECT_EQ(storedInt(keys::LAST_SCORE, -1), 777);
            EXPECT_EQ(storedInt(keys::MAX_SCORE, -1), c.maxScore);
        }
        // The stored board is already a new deal, not the tiles left over, after a loss as well as
        // after a pass.
        EXPECT_TRUE(isFullDeal(storedText())) << storedText();
        EXPECT_TRUE(storeIsFlushed());
        EXPECT_TRUE(manager->clearableMahjongs.empty());
        settle();
        EXPECT_EQ(manager->canTouch, c.passed);
        EXPECT_EQ(layerContinue->isVisible(), !c.passed);
        // Hides the dialog a loss has opened, so that it can't pass for one opened by the next
        // case.
        layerContinue->setVisible(false);
    }
}

TEST_F(StageEndTest, EmptyBoardCelebratesAndStartsTheNextStage) {
    build({"00"});
    clearGroupAt(0, 0);
    const double start = now();
    const double delay = AnimationController::getAnimClearMahjongDelay(2, 20, false);
    // The next board is dealt and stored inside the clear, long before the stage label changes;
    // this early copy is what the board shown later must match.
    const std::string nextBoard = storedText();

    const double touchBack = timeUntil([&] { return manager->sameMahjongs.empty(); });
    EXPECT_NEAR(touchBack, delay, kFrame + 1e-6);
    EXPECT_FALSE(manager->canTouch);
    // The label shows the clear's 20 points until the bonus count, which starts at delay + 3.2 s
    // with the bonus label rising for 0.3 s, then counts on to 2020.
    const double clearCounted = touchBack + timeUntil([&] { return scoreLabel->getString() == "20"; });
    const double bonusCount = clearCounted + timeUntil([&] { return scoreLabel->getString() != "20"; });
    EXPECT_NEAR(bonusCount, delay + 3.2 + 0.3, kFrame + 1e-6);
    // First of twenty steps from 20 by 2000: 20 + 2000 / 20 = 120.
    EXPECT_EQ(scoreLabel->getString(), "120");
    const double nextStage = bonusCount + timeUntil([&] { return stageLabel->getString() == "2"; });
    // The waits are those of the test with nine left over, 0.2 + 1.5 + 1.5 + 2.3 + 2.0 = 7.5,
    // without the time for clearing left-over tiles.
    EXPECT_NEAR(nextStage, delay + 7.5, kFrame + 1e-6);
    EXPECT_EQ(scoreLabel->getString(), "2020");
    const auto applause = effectTimes(kApplause);
    ASSERT_EQ(applause.size(), 1u);
    EXPECT_NEAR(applause[0] - start, delay + 1.7, kFrame + 1e-6);

    EXPECT_EQ(manager->boardText(), nextBoard);
    EXPECT_FALSE(manager->canTouch);  // the next stage's opening runs
    EXPECT_EQ(targetLabel->getString(), std::to_string(ScoreManager::getTargetScore(2)));
}

// The tiles left over blink from 0.2 s after the clear's last callback, whether or not tiles moved.
TEST_F(StageEndTest, LeftOverTilesBlinkFromTwoTenthsAfterTheLastCallback) {
    struct Case {
        const char* what;
        Picture picture;
        Cell tapped, leftOver;  // leftOver: where a remaining tile ends up
        double lastCallback;    // after the clear animation's delay
    };
    // Pictures list the top row first, so {0, 0} is the first tile of the last string. In the
    // second case the 1 falls from row 3 to row 1; in the third the 2 moves from column 2 to
    // column 1 once column 0 is empty.
    const Case cases[] = {
        {"nothing moves", {"0", "0", "1", "2"}, {3, 0}, {0, 0}, 0.0},
        {"the tiles above fall", {"1", "2", "0", "0"}, {0, 0}, {1, 0}, 0.25},
        {"the columns right of it shift", {"0", "0", "012"}, {0, 0}, {0, 1}, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.picture);
        clearGroupAt(c.tapped.row, c.tapped.col);
        ASSERT_FALSE(layerContinue->isVisible());
        // Read before the clock moves, as sameMahjongs is emptied when the clear animation's delay
        // is over.
        const int cleared = static_cast<int>(manager->sameMahjongs.size());
        const double delay = AnimationController::getAnimClearMahjongDelay(cleared, 20, false) + c.lastCallback;
        const MahjongPtr left = at(c.leftOver.row, c.leftOver.col);
        ASSERT_TRUE(left->isAlive);
        ASSERT_NE(std::find(manager->remainMahjongs.begin(), manager->remainMahjongs.end(), left),
                  manager->remainMahjongs.end());
        advance(delay + 0.1);  // any fall or shift has shown the tile by now
        ASSERT_TRUE(left->sprite->isVisible());
        const double blink = delay + 0.1 + timeUntil([&] { return !left->sprite->isVisible(); });
        EXPECT_NEAR(blink, delay + 0.2, kFrame + 1e-6);
        settle();
        layerContinue->setVisible(false);
    }
}

// Ten tiles left give a bonus of 2000 - 20 * 10 * 10 = 0, so the move adds only the pair's 20
// points and the stage is lost.
TEST_F(StageEndTest, TenLeftOverSkipsTheCelebrationAndOpensTheDialog) {
    build(pairAndIsolated(10));
    clearGroupAt(0, 0);
    ASSERT_TRUE(manager->moveDownMahjongs.empty());
    ASSERT_FALSE(manager->moveLeftMahjongs.empty());
    // The 0.1 is the column shift, the only movement here, as the two checks above make sure.
    const double delay = AnimationController::getAnimClearMahjongDelay(2, 20, false) + 0.1;
    // The clear of the left-over tiles puts up the bonus labels; the way on takes them down.
    const auto& controller = *manager->animController;
    const double labels = timeUntil([&] { return controller.bonusLabel != nullptr; });
    EXPECT_NEAR(labels, delay + 0.2 + 1.5, kFrame + 1e-6);
    const double dialog = labels + timeUntil([&] { return layerContinue->isVisible(); });
    EXPECT_NEAR(dialog, delay + 5.5, kFrame + 1e-6);
    EXPECT_EQ(controller.bonusLabel, nullptr);
    EXPECT_TRUE(effectTimes(kApplause).empty());
    EXPECT_FALSE(manager->canTouch);
}

TEST_F(StageEndTest, NineLeftOverCelebratesAfterTheirClearEffects) {
    engine::Store::shared().setInt(keys::CURRENT_SCORE, 600);  // 600 + 20 + 380 meets stage 1
    build(pairAndIsolated(9));
    clearGroupAt(0, 0);
    const double start = now();
    const double delay = AnimationController::getAnimClearMahjongDelay(2, 20, false) + 0.1;
    // The celebration waits until the nine left-over tiles have gone through a clear animation of
    // their own, hence the second delay.
    const double fire = delay + 0.2 + 1.5 + AnimationController::getAnimClearMahjongDelay(9, 10, true);
    const double next = timeUntil([&] { return stageLabel->getString() == "2"; });
    EXPECT_NEAR(next, fire + 1.5 + 2.3 + 2.0, kFrame + 1e-6);
    const auto applause = effectTimes(kApplause);
    ASSERT_EQ(applause.size(), 1u);
    EXPECT_NEAR(applause[0] - start, fire, kFrame + 1e-6);
}

TEST_F(StageEndTest, ContinueReplaysTheLostStageFromTheLastPassedScore) {
    // Passing stage 1 with 20 + 2000 points sets the score from which the lost stage 2 must later
    // restart.
    build({"00"});
    clearGroupAt(0, 0);
    settle();
    const int passedScore = storedInt(keys::CURRENT_SCORE, -1);
    ASSERT_EQ(storedInt(keys::LAST_SCORE, -1), passedScore);

    build(pairAndIsolated(10));  // stage 2, far below its target
    clearGroupAt(0, 0);
    settle();
    ASSERT_TRUE(layerContinue->isVisible());
    EXPECT_EQ(storedInt(keys::LAST_STAGE, -1), 2);
    EXPECT_EQ(storedInt(keys::LAST_SCORE, -1), passedScore);

    auto& store = engine::Store::shared();
    store.setInt(keys::STAR_NUM, 5);
    // A refused retry must leave the loss open, since the paid one below still needs it.
    EXPECT_FALSE(manager->retryLostStage().paid) << "five stars are not enough";
    store.setInt(keys::STAR_NUM, 6);
    const rules::Retry retry = manager->retryLostStage();
    ASSERT_TRUE(retry.paid);
    EXPECT_EQ(retry.restart.toScore, passedScore);
    EXPECT_TRUE(storeIsFlushed());
    EXPECT_EQ(storedInt(keys::STAR_NUM, -1), 0);
    EXPECT_EQ(storedInt(keys::CURRENT_STAGE, -1), 2);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, -1), passedScore);
    EXPECT_TRUE(store.getBool(keys::CAN_CONTINUE, false));
    const std::string dealt = storedText();
    // The retry has already dealt and stored the board; the opening must show that one and not
    // deal another.
    manager->initMahjongs(true);

    EXPECT_EQ(stageLabel->getString(), "2");
    EXPECT_EQ(scoreLabel->getString(), std::to_string(passedScore));
    EXPECT_EQ(manager->boardText(), dealt);
    EXPECT_FALSE(manager->canTouch);
    advance(2.6);
    EXPECT_TRUE(manager->canTouch);
}

// A crash between two flushes of one move would leave tiles floating over cleared cells, or a
// cleared board without its points; each move therefore reaches the file in one flush.
TEST_F(StageEndTest, EveryMoveReachesTheStoreFileInOneFlush) {
    struct Case {
        const char* what;
        Picture picture;
        std::function<void()> move;
    };
    const Case cases[] = {
        {"clear with fall and shift", {"13..", "1100"}, [&] { clearGroupAt(0, 0); }},
        {"clear that ends the stage", {"00"}, [&] { clearGroupAt(0, 0); }},
        {"hammer", {"3", "2", "1", "00"}, [&] {
             manager->pressHammer();
             tap(1, 0);
         }},
        {"shuffle", {"0123", "0011223344"}, [&] { manager->toolShuffle(); }},
        {"shuffle that ends the stage", {"001"}, [&] {
             // Seeded right before the shuffle, so that it takes the first draws of the stream: 0
             // 0 1 has to become 0 1 0, the one order without a pair.
             engine::Random::seedStreams(seedWhoseShuffleLeavesNoPair({"001"}));
             manager->toolShuffle();
         }},
    };
    auto& store = engine::Store::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store.setInt(keys::STAR_NUM, 10);
        build(c.picture);
        // Taken after build, so that any flush made while setting up is not counted as the move's.
        const uint64_t before = store.flushCount();
        c.move();
        EXPECT_EQ(store.flushCount(), before + 1);
        EXPECT_TRUE(storeIsFlushed());
        EXPECT_TRUE(isUsable(storedText()));
        settle();
    }
}

}  // namespace
}  // namespace boardtest
