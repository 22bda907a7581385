// The continue and exit dialogs after a lost stage, and the pause button.
#include <functional>

#include "animation/AnimationController.h"
#include "engine/core/Director.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/screens/scenegame_helpers.h"

namespace scenegame_test {
namespace {

// Plays a stage down to its loss and drives the dialogs that follow, checking stored progress,
// labels, layer visibility and the scene the director runs. The dialog tests start from
// loseStageTwo, which leaves the continue dialog showing and the sound record empty, so clicks()
// counts just the presses made after it. A failed assertion in that helper ends only the helper,
// so its callers check HasFatalFailure before touching the screen. The pause tests build their own
// states and compare the running scene with the fixture's pauseScene.
class SceneGameDialogs : public SceneGameFixture {
protected:
    // Stage 2 began with 1000 points; its last move scores 20 and leaves 38 tiles: lost.
    void loseStageTwo(int stars) {
        // The store is filled before the screen is built, and startScreen(false) then resumes that
        // saved game instead of opening a new stage.
        storeLastMoveOfStageTwo(stars);
        startScreen(false);
        ASSERT_TRUE(screen->layerContinue && screen->layerExit);
        ASSERT_EQ(groupSize(3, 0), 2u);
        ASSERT_FALSE(screen->layerContinue->isVisible());
        // The first tap selects the pair and the second, on its other tile, clears it. The score
        // is checked before another frame runs, so the second tap itself must store 1000 + 20 =
        // 1020.
        tapCell(3, 0);
        tapCell(3, 1);
        ASSERT_EQ(storedInt(keys::CURRENT_SCORE, 0), 1020);
        advance(10.0);
        ASSERT_TRUE(screen->layerContinue->isVisible()) << "the continue dialog is offered";
        // By the time the dialog shows, the stored stage is already back at 1. LAST_STAGE keeps
        // the 2 that a retry returns to.
        ASSERT_EQ(storedInt(keys::CURRENT_STAGE, 0), 1);
        ASSERT_EQ(storedInt(keys::LAST_STAGE, 0), 2);
        audio->clear();
    }
};

TEST_F(SceneGameDialogs, RetryWithSixStarsReplaysTheLostStageFromItsStartScore) {
    loseStageTwo(6);
    if (HasFatalFailure()) return;
    // Read before the retry, because this is the board already stored when the stage was lost, and
    // the retry must lay out exactly this one.
    const std::string nextBoard = engine::Store::shared().getString(keys::MAHJONG, "");
    EXPECT_FALSE(screen->layerExit->isVisible());

    ASSERT_TRUE(press("btnRetryEN"));
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(storedInt(keys::STAR_NUM, -1), 0);
    EXPECT_EQ(screen->starLabel->getString(), "0");
    EXPECT_FALSE(screen->layerContinue->isVisible());
    // Read back from the file, not from memory, so a retry that changed the values without writing
    // them out would fail here.
    for (const auto& [key, value] :
         {std::pair<const char*, engine::Store::Value>{keys::STAR_NUM, 0},
          {keys::CURRENT_STAGE, 2}, {keys::CURRENT_SCORE, 1000}, {keys::CAN_CONTINUE, true}})
        EXPECT_EQ(onDisk(key), value) << key << " is flushed";
    EXPECT_EQ(storedInt(keys::CURRENT_STAGE, 0), 2);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), 1000);
    EXPECT_TRUE(engine::Store::shared().getBool(keys::CAN_CONTINUE, false));
    EXPECT_EQ(board().stageLabel->getString(), "2");
    EXPECT_EQ(board().targetLabel->getString(), "2500");
    EXPECT_FALSE(board().canTouch) << "the stage opening plays";
    // Cell 42 is row 4, column 2. A live tile compares as its kind's digit and an empty cell as
    // '9', the same text form the store holds.
    for (int cell = 0; cell < 100; ++cell) {
        const MahjongPtr& tile = board().board[cell / 10][cell % 10];
        ASSERT_EQ(tile->isAlive ? char('0' + tile->kind) : '9', nextBoard[cell])
            << "the board dealt at the stage end, cell " << cell;
    }

    // The label runs from 1020 back to 1000 within these two seconds. Touch is expected only after
    // the third, when the opening is over.
    advance(2.0);
    EXPECT_EQ(board().scoreLabel->getString(), "1000") << "the score counts back";
    advance(1.0);
    EXPECT_TRUE(board().canTouch);
}

TEST_F(SceneGameDialogs, RetryWithFiveStarsIsRefused) {
    loseStageTwo(5);
    if (HasFatalFailure()) return;
    // press only reports that a button was there to tap, so it succeeds and clicks even though the
    // retry is refused. The unchanged values below show the refusal.
    ASSERT_TRUE(press("btnRetryEN"));
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(storedInt(keys::STAR_NUM, -1), 5);
    EXPECT_EQ(screen->starLabel->getString(), "5");
    EXPECT_TRUE(screen->layerContinue->isVisible());
    EXPECT_EQ(storedInt(keys::CURRENT_STAGE, 0), 1);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), 1020);
}

TEST_F(SceneGameDialogs, ContinueDialogNeverOffersTheFreeButton) {
    loseStageTwo(0);
    if (HasFatalFailure()) return;
    // press returns false when no visible, enabled button has the name. The retry press after it
    // shows that the dialog itself was up.
    EXPECT_FALSE(press("btnFreeEN"));
    EXPECT_TRUE(press("btnRetryEN"));
}

TEST_F(SceneGameDialogs, ClosingLeadsToTheExitDialogAndBack) {
    loseStageTwo(0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(press("btnClose"));
    EXPECT_TRUE(screen->layerExit->isVisible());
    EXPECT_TRUE(screen->layerContinue->isVisible()) << "the continue dialog stays beneath";

    // Both dialogs have a btnClose. press takes the last visible match in tree order, which is now
    // the exit dialog's, so the same name closes a different layer.
    ASSERT_TRUE(press("btnClose")) << "the exit dialog's own close button is on top";
    EXPECT_FALSE(screen->layerExit->isVisible());
    EXPECT_TRUE(screen->layerContinue->isVisible());
    EXPECT_EQ(clicks(), 2);
}

TEST_F(SceneGameDialogs, ExitOkPlaysTheGameOverAndReturnsToTheMenu) {
    loseStageTwo(0);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(press("btnClose"));
    ASSERT_TRUE(press("btnOk"));
    EXPECT_EQ(clicks(), 2);
    EXPECT_FALSE(screen->layerContinue->isVisible());
    EXPECT_FALSE(screen->layerExit->isVisible());
    ASSERT_TRUE(screen->textOver);
    EXPECT_TRUE(screen->textOver->isVisible());
    EXPECT_EQ(screen->textOver->getName(), "textOverEN");

    // The two waits bracket the return: not yet at 2.9 s, done by 3.6 s.
    advance(2.9);
    EXPECT_NE(engine::Director::shared().getRunningScene(), menuScene);
    advance(0.7);
    EXPECT_EQ(engine::Director::shared().getRunningScene(), menuScene);
}

TEST_F(SceneGameDialogs, PausePushesThePauseScreenAndTheGameGoesOnAfterwards) {
    engine::Store::shared().setString(keys::MAHJONG, boardFromRows(kPlayRows));
    startScreen(false);
    // Selects the group of three without clearing it. The tap after the pause clears it for 45
    // points; had the selection been lost, that tap would only select again and the score would
    // stay 0.
    tapCell(0, 4);
    ASSERT_TRUE(press("btnPause"));
    EXPECT_EQ(clicks(), 1);
    advance(0.5);
    auto& director = engine::Director::shared();
    EXPECT_EQ(director.getRunningScene(), pauseScene);
    // Two scenes on the stack mean the game waits beneath the pause screen and was not replaced by
    // it.
    EXPECT_EQ(director.sceneStackDepth(), 2u);

    director.popScene();
    advance(0.1);
    EXPECT_EQ(director.getRunningScene().get(), screen->getParent());
    tapCell(0, 4);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), 45) << "the selection survived the pause";
}

// The pause button works whatever the board is doing: during a clear's animation, the end of a
// stage or with the hammer armed. The touch shield takes every touch while it is up, the pause
// press too: during the stage opening, the first 0.2 s of a shuffle and the way back to the menu.
// The continue dialog covers the screen and takes the presses beside its own buttons.
TEST_F(SceneGameDialogs, PausePressWorksUnlessTheShieldOrADialogCoversIt) {
    // The prepare steps return void, so ASSERT macros can be used inside them. The loop checks for
    // their failure afterwards.
    struct Case {
        const char* what;
        std::function<void()> prepare;
        bool pauses;
    };
    auto& store = engine::Store::shared();
    const Case cases[] = {
        {"board idle", [&] { startScreen(false); }, true},
        {"clear animating", [&] { startScreen(false); tapCell(0, 4); tapCell(0, 4); ASSERT_FALSE(board().canTouch); }, true},
        {"hammer armed", [&] { store.setInt(keys::STAR_NUM, 1); startScreen(false); ASSERT_TRUE(press("btnHammer")); ASSERT_TRUE(screen->isHammerMode); }, true},
        {"stage end", [&] { store.setString(keys::MAHJONG, boardFromRows(kLastMoveRows)); startScreen(false);
                            tapCell(3, 0); tapCell(3, 0); advance(1.0); ASSERT_FALSE(screen->layerContinue->isVisible()); }, true},
        {"stage opening (shield)", [&] { startScreen(true); advance(1.0); ASSERT_TRUE(board().animController->touchShield->isVisible()); }, false},
        {"shuffle (shield)", [&] { store.setInt(keys::STAR_NUM, 3); startScreen(false); ASSERT_TRUE(press("btnDice"));
                                   ASSERT_TRUE(board().animController->touchShield->isVisible()); }, false},
        {"continue dialog", [&] { loseStageTwo(0); }, false},
        {"way back to the menu (shield)", [&] { loseStageTwo(0); ASSERT_TRUE(press("btnClose")); ASSERT_TRUE(press("btnOk"));
                                                ASSERT_TRUE(board().animController->touchShield->isVisible()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh director, store and screen, so the fixture is rebuilt within the
        // test. The last case is torn down by the framework as usual.
        TearDown();
        SetUp();
        // A default board for the cases that bring none. The stage end case and loseStageTwo
        // overwrite it before their screen starts.
        engine::Store::shared().setString(keys::MAHJONG, boardFromRows(kPlayRows));
        c.prepare();
        if (HasFatalFailure()) return;
        // Drops clicks made while preparing, such as the hammer's or the exit dialog's, so the
        // count below is the pause press alone.
        audio->clear();
        // The tap goes to the button's centre whatever lies over it, so this holds in the covered
        // cases too. There the missing click and the unchanged scene show that the touch was
        // taken.
        ASSERT_TRUE(press("btnPause")) << "the button is there to press";
        advance(0.5);
        EXPECT_EQ(clicks(), c.pauses ? 1 : 0);
        EXPECT_EQ(engine::Director::shared().getRunningScene() == pauseScene, c.pauses);
    }
}

}  // namespace
}  // namespace scenegame_test
