// Pause and settings screen and its instructions panel: switches stored and applied, notices,
// close and home, the instructions layout per language.
#include <string>

#include "engine/core/Layout.h"
#include "engine/core/Sprite.h"
#include "engine/core/Store.h"
#include "frontend_helpers.h"
#include "platform/GameKeys.h"
#include "screens/LayerTip.h"
#include "screens/SceneMain.h"
#include "screens/ScenePause.h"

namespace {

using namespace frontend_test;

// Checks the pause screen in two ways. Some tests push it over a running menu and press its
// buttons, to follow scene changes, sound and notices over time; others create it without running
// it, call its handlers directly and release its scene by hand. Settings travel through the shared
// store: a switch writes its value, and a screen created later reads it back. The instructions
// panel is tested inside the screen and also alone, once for each stored language.
engine::Store& store() { return engine::Store::shared(); }

class PauseTest : public FrontendTest {
protected:
    // The main menu with the pause screen pushed over it by the settings button.
    std::shared_ptr<ScenePause> openOverMenu() {
        runScene(SceneMain::createScene());
        // Taken before the press, since afterwards the running scene is the pause screen. Tests
        // compare against it to tell the old menu from a new one.
        menuScene = engine::Director::shared().getRunningScene();
        press("btnSet");
        step(0.4);
        return find<ScenePause>();
    }
    engine::ScenePtr menuScene;
};

TEST_F(PauseTest, ShowsTheButtonsOfTheStoredSettings) {
    // The first row stores nothing and expects both settings to be on, which fixes the defaults.
    const struct {
        bool store;  // false: empty store
        bool doubleClick, musicOn;
    } cases[] = {{false, true, true}, {true, true, false}, {true, false, true}, {true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "double " << c.doubleClick << " music " << c.musicOn);
        freshStore();
        if (c.store) {
            store().setBool(keys::IS_DOUBLE_CLICK, c.doubleClick);
            store().setBool(keys::IS_MUSIC_ON, c.musicOn);
        }
        auto pause = ScenePause::create();
        ASSERT_NE(pause->pauseScene, nullptr);
        EXPECT_EQ(pause->getParent(), pause->pauseScene.get());
        ASSERT_TRUE(pause->btnDouble1 && pause->btnDouble2 && pause->btnMusicOn && pause->btnMusicOff);
        // The visible button shows the current state and pressing it switches to the other:
        // btnDouble2 stands for double click being on, and its press turns it off.
        EXPECT_EQ(pause->btnDouble2->isVisible(), c.doubleClick);
        EXPECT_EQ(pause->btnDouble1->isVisible(), !c.doubleClick);
        EXPECT_EQ(pause->btnMusicOn->isVisible(), c.musicOn);
        EXPECT_EQ(pause->btnMusicOff->isVisible(), !c.musicOn);
        ASSERT_NE(pause->layerTip, nullptr);
        EXPECT_FALSE(pause->layerTip->isVisible());
        EXPECT_EQ(pause->modeTipLabel, nullptr);
        pause->pauseScene.reset();  // never run, so never left: release it here
    }
}

TEST_F(PauseTest, SwitchingTapModeTwiceLeavesOneNoticeOnTheButtonShownLast) {
    auto pause = openOverMenu();
    ASSERT_NE(pause, nullptr);
    press("btnDouble2");
    EXPECT_FALSE(diskBool(keys::IS_DOUBLE_CLICK, true));
    EXPECT_TRUE(pause->btnDouble1->isVisible());
    EXPECT_FALSE(pause->btnDouble2->isVisible());
    EXPECT_EQ(labelsWithText(pause->btnDouble1, "Now in SINGLE CLICK mode").size(), 1u);
    // Short enough for the first notice to be still showing, so the next switch has to replace it
    // and not merely add one after it has faded.
    step(0.5);

    press("btnDouble1");
    EXPECT_TRUE(diskBool(keys::IS_DOUBLE_CLICK, false));
    EXPECT_TRUE(pause->btnDouble2->isVisible());
    EXPECT_FALSE(pause->btnDouble1->isVisible());
    EXPECT_EQ(clicks(), 3);  // settings, and the two switches

    const auto labels = allIn<engine::Label>(pause->rootNode);
    std::vector<engine::LabelPtr> notices;
    // The words are common to both notices, so one left over from the first switch would be
    // counted too.
    for (const auto& label : labels)
        if (label->getString().find("CLICK mode") != std::string::npos) notices.push_back(label);
    ASSERT_EQ(notices.size(), 1u);
    const auto& notice = notices.front();
    EXPECT_EQ(notice, pause->modeTipLabel);
    EXPECT_EQ(notice->getString(), "Now in DOUBLE CLICK mode");
    EXPECT_EQ(notice->getParent(), pause->btnDouble2.get());
    // The position is relative to the button: centred on its width and 50 units below its lower
    // edge.
    EXPECT_EQ(notice->getPosition(),
              engine::Vec2(pause->btnDouble2->getContentSize().width / 2, -50.f));
    EXPECT_EQ(notice->getFontSize(), 40.f);

    // The notice is still fully opaque after 0.9 seconds and fully faded by 2.6.
    step(0.9);
    EXPECT_EQ(notice->getOpacity(), 255);
    step(1.7);
    EXPECT_EQ(notice->getOpacity(), 0);
}

TEST_F(PauseTest, NoticesAreInTheStoredLanguageAndFont) {
    // Language 9 is unknown and must give the English texts and font.
    const struct {
        int language;
        const char* single;
        const char* twoTaps;
        const char* font;
    } cases[] = {{0, "Now in SINGLE CLICK mode", "Now in DOUBLE CLICK mode", "FZJZJT.ttf"},
                 {1, "已切换至“单击消除”模式", "已切换至“双击消除”模式", "FZJZJT.ttf"},
                 {2, "已切換至「單擊消除」模式", "已切換至「雙擊消除」模式", "FZJZFW.ttf"},
                 {9, "Now in SINGLE CLICK mode", "Now in DOUBLE CLICK mode", "FZJZJT.ttf"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language);
        freshStore();
        store().setInt(keys::LANGUAGE_INT, c.language);
        auto pause = ScenePause::create();
        // Called directly, because this screen is created but not run. btnDouble2 is the button of
        // the double-click state, so its handler announces single click.
        pause->btnDouble2Call();
        ASSERT_NE(pause->modeTipLabel, nullptr);
        EXPECT_EQ(pause->modeTipLabel->getString(), c.single);
        EXPECT_EQ(pause->modeTipLabel->getFont(), c.font);
        pause->btnDouble1Call();
        EXPECT_EQ(pause->modeTipLabel->getString(), c.twoTaps);
        // This screen was never run either, so its scene is let go by hand as in the test of the
        // stored settings.
        pause->pauseScene.reset();
    }
}

TEST_F(PauseTest, SoundOffSilencesEverythingAndSoundOnRestoresThenClicks) {
    auto pause = openOverMenu();
    ASSERT_NE(pause, nullptr);
    const int clicksBefore = clicks();
    press("btnMusicOn");
    // Switching the sound off makes no click, while switching it on again does, as checked at the
    // end.
    EXPECT_EQ(clicks(), clicksBefore);
    EXPECT_FALSE(diskBool(keys::IS_MUSIC_ON, true));
    EXPECT_EQ(audio->musicVolume(), 0.f);
    EXPECT_EQ(audio->effectsVolume(), 0.f);
    // The music is turned down to 0 but not stopped, so switching the sound on needs no restart.
    EXPECT_TRUE(audio->isMusicPlaying());
    EXPECT_FALSE(pause->btnMusicOn->isVisible());
    EXPECT_TRUE(pause->btnMusicOff->isVisible());

    // Clicks below still play, silently.
    press("btnClose");
    step(0.4);
    press("btnRank");
    ASSERT_FALSE(audio->plays().empty());
    EXPECT_EQ(audio->plays().back().effectsVolume, 0.f);

    press("btnSet");
    step(0.4);
    // The earlier screen was closed, so the new one has to be looked up. It shows the sound as off
    // because it reads the stored setting.
    pause = find<ScenePause>();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->btnMusicOff->isVisible());
    press("btnMusicOff");
    EXPECT_TRUE(diskBool(keys::IS_MUSIC_ON, false));
    EXPECT_EQ(audio->musicVolume(), 1.f);
    EXPECT_EQ(audio->effectsVolume(), 1.f);
    ASSERT_FALSE(audio->plays().empty());
    EXPECT_EQ(audio->plays().back().file, "Music/btn.mp3");
    // The click was played at full volume, so the volume must have been restored before the click
    // and not after it.
    EXPECT_EQ(audio->plays().back().effectsVolume, 1.f);
    EXPECT_TRUE(pause->btnMusicOn->isVisible());
    EXPECT_FALSE(pause->btnMusicOff->isVisible());
}

TEST_F(PauseTest, CloseReturnsToTheScreenBelow) {
    auto pause = openOverMenu();
    ASSERT_NE(pause, nullptr);
    // The test gives up its own pointer and keeps a weak one; otherwise it would hold the closed
    // screen alive and expired() could not become true.
    std::weak_ptr<ScenePause> gone = pause;
    pause.reset();
    press("btnClose");
    // A second press while leaving must not pop the menu too.
    if (auto still = gone.lock()) still->btnCloseCall();
    step(1.0 / 60.0);
    EXPECT_TRUE(engine::Director::shared().isInTransition());
    EXPECT_EQ(engine::Director::shared().transitionKind(), engine::Transition::Kind::CrossFade);
    step(0.5);
    EXPECT_EQ(engine::Director::shared().sceneStackDepth(), 1u);
    // Closing uncovers the very menu that was there before, unlike the home button, which builds a
    // new one.
    EXPECT_EQ(engine::Director::shared().getRunningScene(), menuScene);
    EXPECT_TRUE(gone.expired());
}

TEST_F(PauseTest, HomeGivesOneFreshMainMenu) {
    auto pause = openOverMenu();
    ASSERT_NE(pause, nullptr);
    pause.reset();
    press("btnHome");
    step(0.5);
    auto& director = engine::Director::shared();
    // A depth of 1 with a different running scene means that both the pause screen and the old
    // menu were replaced, not covered by a third scene.
    EXPECT_EQ(director.sceneStackDepth(), 1u);
    EXPECT_NE(director.getRunningScene(), menuScene);
    EXPECT_NE(find<SceneMain>(), nullptr);
    EXPECT_EQ(find<ScenePause>(), nullptr);
}

TEST_F(PauseTest, PendingCodeIsDroppedOnEntering) {
    runScene(SceneMain::createScene());
    // Stored after the menu has been entered, because the menu would take code 3 itself and pay
    // six stars. The pause screen must clear the code and pay nothing.
    store().setInt(keys::ON_ENTER_CODE, 3);
    engine::Director::shared().pushScene(ScenePause::createScene(), engine::Transition::crossFade(0.3f));
    step(0.4);
    EXPECT_EQ(diskInt(keys::ON_ENTER_CODE, -1), 0);
    EXPECT_EQ(store().getInt(keys::STAR_NUM, 0), 0);
}

TEST_F(PauseTest, InstructionsOpenAndCloseAsOnePanel) {
    auto pause = openOverMenu();
    ASSERT_NE(pause, nullptr);
    press("btnTip");
    // Pressed again while the panel is open: it must stay open, and no second panel may be added.
    press("btnTip");
    EXPECT_TRUE(pause->layerTip->isVisible());
    EXPECT_EQ(allIn<LayerTip>(pause->rootNode).size(), 1u);
    const int before = clicks();
    press("btnOk", pause->layerTip);
    EXPECT_EQ(clicks(), before + 1);
    EXPECT_FALSE(pause->layerTip->isVisible());
    press("btnTip");
    EXPECT_TRUE(pause->layerTip->isVisible());
}

// What a layout shows: its texts and pictures, in tree order.
std::string contentsOf(const engine::NodePtr& root) {
    std::string out;
    // The bar after each entry keeps neighbours apart, so \"ab\" and \"c\" do not read the same as
    // \"a\" and \"bc\".
    for (const auto& label : FrontendTest::allIn<engine::Label>(root)) out += label->getString() + "|";
    for (const auto& sprite : FrontendTest::allIn<engine::Sprite>(root)) out += sprite->getFile() + "|";
    return out;
}

using InstructionsTest = FrontendTest;

TEST_F(InstructionsTest, LayoutFollowsTheStoredLanguage) {
    // The first row stores no language at all and must give English, as must the unknown values 3
    // and -1.
    const struct {
        bool stored;
        int language;
        const char* folder;
    } cases[] = {{false, 0, "EN"}, {true, 0, "EN"}, {true, 1, "CN"}, {true, 2, "TW"}, {true, 3, "EN"},
                 {true, -1, "EN"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language);
        freshStore();
        if (c.stored) store().setInt(keys::LANGUAGE_INT, c.language);
        const std::string file = std::string("ScenePause/LayerTip/") + c.folder + "/LayerTip.csb";
        EXPECT_EQ(LayerTip::layoutFileFor(c.language), file);
        auto tip = LayerTip::create();
        EXPECT_FALSE(tip->isVisible());
        ASSERT_NE(tip->rootNode, nullptr);
        EXPECT_EQ(tip->rootNode->getParent(), tip.get());
        // Compares with the file loaded afresh, which shows that the panel used the right layout
        // and left its texts and pictures as they were.
        EXPECT_EQ(contentsOf(tip->rootNode), contentsOf(engine::Layout::load(file)));
        EXPECT_NE(tip->rootNode->findChild("bg_instruction"), nullptr);
    }
    // Makes sure that contentsOf() can tell two languages apart; if it could not, the equal
    // contents above would prove nothing.
    EXPECT_NE(contentsOf(engine::Layout::load(LayerTip::layoutFileFor(0))),
              contentsOf(engine::Layout::load(LayerTip::layoutFileFor(1))));
}

}  // namespace
