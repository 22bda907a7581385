// Keys on the menu and the pause screen: the focus on what a finger could press, Escape closing
// the top panel, the question before leaving, and switches keeping the focus.
#include <string>

#include "engine/core/Store.h"
#include "frontend_helpers.h"
#include "platform/GameKeys.h"
#include "platform/VideoReward.h"
#include "screens/LayerDailyBonus.h"
#include "screens/LayerTip.h"
#include "screens/LayerVideoFinish.h"
#include "screens/SceneGame.h"
#include "screens/SceneLoading.h"
#include "screens/SceneMain.h"
#include "screens/ScenePause.h"

namespace {

using namespace frontend_test;

// Sends key events to the shared director while a splash, menu or pause scene runs, then reads
// back the focused button's name, the visible panels, the click count and the stored values.
// Director and store are shared state that a test changes as it goes, so the expected values
// depend on the order of the keys: a key that first shows the focus does not also press it. Stored
// values that the menu should open with are written before the scene is created.
engine::Store& store() { return engine::Store::shared(); }

class FrontendKeysTest : public FrontendTest {
protected:
    // Returns the director's own answer, which is false for a key that found no use, as on the
    // splash. repeat marks a key that is being held down.
    bool send(engine::Key k, bool repeat = false) {
        return engine::Director::shared().keyPressed({k, 0, repeat});
    }
    std::shared_ptr<SceneMain> openMenu() {
        runScene(SceneMain::createScene());
        return find<SceneMain>();
    }
};

TEST_F(FrontendKeysTest, KeysOnTheSplashChangeNothing) {
    runScene(SceneLoading::createScene());
    for (engine::Key k : {engine::Key::Escape, engine::Key::Enter, engine::Key::Down})
        EXPECT_FALSE(send(k));
    // Goes a tenth of a second past both durations, so the check falls after the fade and not on
    // its last moment.
    step(SceneLoading::SPLASH_SECONDS + SceneLoading::FADE_SECONDS + 0.1);
    EXPECT_NE(find<SceneMain>(), nullptr) << "the menu comes as ever";
    EXPECT_FALSE(engine::Director::shared().quitRequested());
}

TEST_F(FrontendKeysTest, MenuFocusFollowsTheArrowsAndEnterPressesLikeAFinger) {
    auto menu = openMenu();
    EXPECT_EQ(focusedButton(), "") << "nothing shows before a key";
    send(engine::Key::Down);
    EXPECT_EQ(focusedButton(), "btnStart") << "continue is off: the focus starts on the play button";
    // The rows form one walk: each starts where the row before left the focus. The second Right on
    // btnShare must leave the focus there, since the row of buttons ends and does not wrap. The
    // final Up returns to btnStart, which the Enter below then presses.
    const struct {
        engine::Key key;
        const char* to;
    } steps[] = {
        {engine::Key::Down, "btnSet"},    {engine::Key::Right, "btnRank"},
        {engine::Key::Right, "btnShare"}, {engine::Key::Right, "btnShare"},
        {engine::Key::Left, "btnRank"},   {engine::Key::Left, "btnSet"},
        {engine::Key::Left, "btnVideo"},  {engine::Key::Up, "btnStart"},
    };
    for (const auto& s : steps) {
        send(s.key);
        EXPECT_EQ(focusedButton(), s.to);
    }
    send(engine::Key::Enter, true);
    EXPECT_EQ(clicks(), 0) << "a held key presses nothing";
    send(engine::Key::Enter);
    EXPECT_EQ(clicks(), 1);
    step(0.1);
    EXPECT_NE(find<SceneGame>(), nullptr) << "the play button started a game";
}

TEST_F(FrontendKeysTest, APanelTakesTheFocusAndEscapeClosesIt) {
    // Written before the menu opens, because the menu chooses its first focus from them. The board
    // of 100 ones also serves as a marker: finding it unchanged at the end shows that no new game
    // replaced it.
    store().setBool(keys::CAN_CONTINUE, true);
    store().setString(keys::MAHJONG, std::string(100, '1'));
    auto menu = openMenu();
    send(engine::Key::Down);
    EXPECT_EQ(focusedButton(), "btnContinueEN") << "a game to continue: the focus starts there";
    // Up leaves the continue button for the play button, and Space presses it just as Enter would.
    send(engine::Key::Up);
    send(engine::Key::Space);
    ASSERT_TRUE(menu->layerNewSure->isVisible()) << "play asks before a new game";
    send(engine::Key::Down);
    EXPECT_EQ(focusedButton(), "btnOk") << "the panel's OK; the menu beneath is out of reach";
    // Tries all four directions, so a way out of the panel on any side would show up as the name
    // of a menu button.
    for (engine::Key k :
         {engine::Key::Down, engine::Key::Left, engine::Key::Up, engine::Key::Right})
        send(k);
    EXPECT_EQ(focusedButton(), "btnClose");
    send(engine::Key::Escape);
    EXPECT_FALSE(menu->layerNewSure->isVisible());
    EXPECT_EQ(store().getString(keys::MAHJONG, ""), std::string(100, '1')) << "the game is kept";
}

TEST_F(FrontendKeysTest, EscapeOnTheMenuAsksBeforeLeaving) {
    auto menu = openMenu();
    send(engine::Key::Escape);
    ASSERT_TRUE(menu->layerQuitSure->isVisible());
    EXPECT_TRUE(menu->layerQuitSure->findChild("textEN")->isVisible());
    send(engine::Key::Escape);
    EXPECT_FALSE(menu->layerQuitSure->isVisible()) << "Escape again stays";
    EXPECT_FALSE(engine::Director::shared().quitRequested());
    // The question opens for the second time with no focus shown, so leaving takes two Enters: one
    // to bring the focus to btnOk, one to press it.
    send(engine::Key::Escape);
    send(engine::Key::Enter);
    EXPECT_EQ(focusedButton(), "btnOk");
    EXPECT_FALSE(engine::Director::shared().quitRequested())
        << "the first key only shows the focus";
    send(engine::Key::Enter);
    EXPECT_TRUE(engine::Director::shared().quitRequested());
}

TEST_F(FrontendKeysTest, EscapeClosesTheRewardAndTheDailyBonusWhichStaysClaimable) {
    useHost(0, true);
    auto menu = openMenu();
    press("btnVideo");  // the video was asked for before the time service answered
    ASSERT_TRUE(http->answer(timeBody(1773144000)));
    ASSERT_TRUE(menu->layerDailyBonus->rootNode->isVisible());
    // The bonus is already open when the reward arrives, so two panels now lie over the menu. The
    // Escapes below must take them off one at a time, from the top.
    VideoReward::deliver();
    ASSERT_TRUE(menu->layerVideoFinish->isVisible());
    send(engine::Key::Down);
    EXPECT_EQ(focusedButton(), "btnOk") << "the reward's panel lies on top";

    send(engine::Key::Escape);
    EXPECT_FALSE(menu->layerVideoFinish->isVisible());
    EXPECT_TRUE(menu->layerDailyBonus->rootNode->isVisible());
    send(engine::Key::Down);
    EXPECT_EQ(focusedButton(), "btnGet");
    send(engine::Key::Escape);
    EXPECT_FALSE(menu->layerDailyBonus->rootNode->isVisible());
    EXPECT_FALSE(menu->layerQuitSure->isVisible());
    EXPECT_EQ(store().getInt(keys::STAR_NUM, 0), 6) << "the video's stars, no claim";
    // The default is true, so a missing key would fail here: false must really have been stored.
    EXPECT_FALSE(store().getBool(keys::DAILY_IS_GOT_TODAY, true)) << "still claimable";
}

TEST_F(FrontendKeysTest, PauseScreenEscapeClosesTheInstructionsThenTheScreen) {
    // Kept until the end, to show that closing the pause screen uncovers this same menu and does
    // not build another.
    auto menu = openMenu();
    press("btnSet");
    step(0.5);
    auto pause = find<ScenePause>();
    ASSERT_NE(pause, nullptr);
    send(engine::Key::Down);
    EXPECT_EQ(focusedButton(), "btnClose");
    // Round to the tap-mode switch; pressing it shows its other state in its place, focused.
    for (const auto& [k, to] :
         {std::pair{engine::Key::Down, "btnRate"}, std::pair{engine::Key::Left, "btnTip"},
          std::pair{engine::Key::Up, "btnDouble2"}}) {
        send(k);
        EXPECT_EQ(focusedButton(), to);
    }
    // The pressed button hides itself, so the focus has to move to the button that replaces it or
    // it would rest on something invisible.
    send(engine::Key::Enter);
    EXPECT_FALSE(store().getBool(keys::IS_DOUBLE_CLICK, true));
    EXPECT_EQ(focusedButton(), "btnDouble1");

    press("btnTip");
    ASSERT_TRUE(pause->layerTip->isVisible());
    send(engine::Key::Up);
    EXPECT_EQ(focusedButton(), "btnOk") << "the instructions' OK";
    send(engine::Key::Escape);
    EXPECT_FALSE(pause->layerTip->isVisible());
    // The first Escape is used up by the instructions; the same pause screen must still be running
    // for the second one to close.
    EXPECT_EQ(find<ScenePause>(), pause);
    send(engine::Key::Escape);
    step(0.5);
    EXPECT_EQ(find<ScenePause>(), nullptr) << "back on the menu";
    EXPECT_EQ(find<SceneMain>(), menu);
}

}  // namespace
