// Main menu: language choice, high score, new game, confirmation, continue, video reward, settings.
#include <string>

#include "engine/core/Layout.h"
#include "engine/core/Store.h"
#include "frontend_helpers.h"
#include "platform/GameKeys.h"
#include "platform/VideoReward.h"
#include "screens/LayerDailyBonus.h"
#include "screens/LayerVideoFinish.h"
#include "screens/SceneGame.h"
#include "screens/SceneMain.h"
#include "screens/ScenePause.h"

namespace {

using namespace frontend_test;

// Opens the main menu with prepared stored values and a chosen region, presses its buttons by name
// and checks the outcome in three places: the nodes on screen, the values in the store and the
// values already written to disk. The store and the host's region have to be set before the menu
// is built, because language, high score and continue button are settled at that time. Tests that
// loop over cases start each one from a fresh store so that nothing carries over.
engine::Store& store() { return engine::Store::shared(); }

// compare() cuts its range to the length of text, so a text shorter than the prefix gives false
// and does not throw.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

class MainMenuTest : public FrontendTest {
protected:
    // The labels of the menu that show a high score, in any language.
    static std::vector<engine::LabelPtr> highScoreLabels(const SceneMain& menu) {
        std::vector<engine::LabelPtr> out;
        for (const auto& label : allIn<engine::Label>(menu.rootNode))
            if (startsWith(label->getString(), "High Score") ||
                startsWith(label->getString(), "最高分数") ||
                startsWith(label->getString(), "最高分數"))
                out.push_back(label);
        return out;
    }
    std::shared_ptr<SceneMain> openMenu() {
        runScene(SceneMain::createScene());
        return find<SceneMain>();
    }
    // A game in progress at stage 4 with 3210 points.
    void storeGameInProgress() {
        // Stage and score differ from a new game's 1 and 0, so a game that was continued can be
        // told from one that was started afresh.
        store().setBool(keys::CAN_CONTINUE, true);
        store().setInt(keys::CURRENT_STAGE, 4);
        store().setInt(keys::CURRENT_SCORE, 3210);
        store().setInt(keys::LAST_SCORE, 2800);
        store().setString(keys::MAHJONG, std::string(100, '1'));
    }
    void expectNewGameStarted() {
        // The disk is read before any time passes: the press itself must have saved the new game,
        // not the scene that opens later. Defaults of false and -1 make a missing key fail.
        EXPECT_TRUE(diskBool(keys::CAN_CONTINUE, false));
        EXPECT_EQ(diskInt(keys::CURRENT_STAGE, -1), 1);
        EXPECT_EQ(diskInt(keys::CURRENT_SCORE, -1), 0);
        step(0.1);
        EXPECT_NE(find<SceneGame>(), nullptr);
        EXPECT_EQ(find<SceneMain>(), nullptr);
        EXPECT_TRUE(store().getBool(keys::CAN_CONTINUE, false));
        EXPECT_EQ(store().getInt(keys::CURRENT_STAGE, -1), 1);
        EXPECT_EQ(store().getInt(keys::CURRENT_SCORE, -1), 0);
        EXPECT_EQ(store().getInt(keys::LAST_SCORE, -1), 0);
        // Compares with the board that storeGameInProgress() writes, so this check matters when a
        // stored game was started over.
        EXPECT_NE(store().getString(keys::MAHJONG, ""), std::string(100, '1'));
    }
};

TEST_F(MainMenuTest, FirstStartHasNoHighScoreDimmedContinueAndStartsWithoutAsking) {
    auto menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(highScoreLabels(*menu).empty());
    // The cast is needed for isEnabled() and isBright(); a node of another type would give null
    // and stop the test at the next line.
    auto cont = std::dynamic_pointer_cast<engine::Button>(menu->rootNode->findChild("btnContinueEN"));
    ASSERT_NE(cont, nullptr);
    EXPECT_TRUE(cont->isVisible());
    // With no game to continue the button keeps its place on the menu but is switched off and
    // dimmed.
    EXPECT_FALSE(cont->isEnabled());
    EXPECT_FALSE(cont->isBright());
    EXPECT_TRUE(logged("sceneMain init end"));
    EXPECT_EQ(audio->currentMusic(), "Music/bgMain.mp3");

    press("btnStart");
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(menu->layerNewSure->isVisible());
    expectNewGameStarted();
}

TEST_F(MainMenuTest, HighScoreLabelFollowsTheStoredBestAndTheLanguage) {
    // A best score of 0 gives no label at all, while 1 already does. Region 7 stands for an
    // unknown region and falls back to English; 2000000000 is a large score that still fits a
    // 32-bit int and must be printed in full.
    const struct {
        int maxScore;
        int region;
        const char* text;  // null: no label
        const char* font;
    } cases[] = {
        {0, 0, nullptr, nullptr},
        {1, 0, "High Score : 1", "FZJZJT.ttf"},
        {1, 1, "最高分数：1", "FZJZJT.ttf"},
        {98765, 2, "最高分數：98765", "FZJZFW.ttf"},
        {2000000000, 7, "High Score : 2000000000", "FZJZJT.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "max " << c.maxScore << " region " << c.region);
        freshStore();
        store().setInt(keys::MAX_SCORE, c.maxScore);
        useHost(c.region, false);
        auto menu = SceneMain::create();
        ASSERT_NE(menu, nullptr);
        const auto labels = highScoreLabels(*menu);
        EXPECT_EQ(labels.size(), c.text ? 1u : 0u);
        for (const auto& label : labels) {
            // Stops before a null text is compared with the label, which would otherwise happen in
            // the row that expects no label.
            ASSERT_NE(c.text, nullptr) << "unexpected label " << label->getString();
            EXPECT_EQ(label->getParent(), menu->rootNode.get());
            EXPECT_EQ(label->getString(), c.text);
            EXPECT_EQ(label->getFont(), c.font);
            EXPECT_EQ(label->getFontSize(), 40.f);
            EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 1.f));
            // The anchor is the middle of the top edge, so this position puts the top of the label
            // 10 units below the top of the visible area, whatever the length of the score.
            EXPECT_EQ(label->getPosition(), engine::Vec2(375.f, menu->visibleSize.height - 10.f));
        }
    }
}

TEST_F(MainMenuTest, RegionChoosesAndStoresTheLanguageAndItsNodes) {
    const struct {
        int region;
        int languageInt;
        // Regions 1 and 2 carry over as the language number; 0, 3 and the negative -5 all end up
        // as 0, English.
        const char* languageStr;
    } cases[] = {{1, 1, "CN"}, {2, 2, "TW"}, {0, 0, "EN"}, {3, 0, "EN"}, {-5, 0, "EN"}};
    const char* all[] = {"EN", "CN", "TW"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "region " << c.region);
        freshStore();
        // Has to come before create(), which reads the region and has already stored the language
        // when it returns.
        useHost(c.region, false);
        auto menu = SceneMain::create();
        ASSERT_NE(menu, nullptr);
        auto disk = onDisk();
        EXPECT_EQ(disk[keys::LANGUAGE_INT], engine::Store::Value(c.languageInt));
        EXPECT_EQ(disk[keys::LANGUAGE_STR], engine::Store::Value(std::string(c.languageStr)));
        EXPECT_EQ(menu->languageStr, c.languageStr);
        // All the language variants exist in the layout and one is shown. For region 1, logoCN and
        // btnContinueCN must be visible while the EN and TW nodes must be found but hidden.
        for (const char* language : all) {
            const bool mine = std::string(language) == c.languageStr;
            for (const std::string base : {"logo", "btnContinue"}) {
                auto node = menu->rootNode->findChild(base + language);
                ASSERT_NE(node, nullptr) << base << language;
                EXPECT_EQ(node->isVisible(), mine) << base << language;
            }
            auto text = menu->layerNewSure->findChild(std::string("text") + language);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(text->isVisible(), mine) << "text" << language;
        }
    }
}

TEST_F(MainMenuTest, StartOverAStoredGameAsksFirst) {
    storeGameInProgress();
    auto menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->layerNewSure->isVisible());
    auto animLight = menu->rootNode->findChild("animLight");
    ASSERT_NE(animLight, nullptr);
    // The light over the continue button is animated when there is a game to continue.
    EXPECT_GT(animLight->getNumberOfRunningActions(), 0u);

    press("btnStart");
    step(0.1);
    EXPECT_TRUE(menu->layerNewSure->isVisible());
    EXPECT_EQ(find<SceneMain>(), menu);

    // A copy of all stored values, so that closing the question is shown to change none of them,
    // not just the game's own.
    const auto before = store().values();
    // The panel is named because its button names are not unique on the menu: btnOk, for one, is
    // also found in the video reward.
    press("btnClose", menu->layerNewSure);
    step(0.1);
    EXPECT_FALSE(menu->layerNewSure->isVisible());
    EXPECT_EQ(store().values(), before);
    EXPECT_EQ(find<SceneMain>(), menu);
    EXPECT_EQ(clicks(), 2);

    press("btnStart");
    press("btnOk", menu->layerNewSure);
    // Two clicks from asking and closing, two more from asking again and confirming.
    EXPECT_EQ(clicks(), 4);
    expectNewGameStarted();
}

TEST_F(MainMenuTest, ContinueOpensTheStoredGameSlidingIn) {
    storeGameInProgress();
    auto menu = openMenu();
    auto cont = std::dynamic_pointer_cast<engine::Button>(menu->rootNode->findChild("btnContinueEN"));
    ASSERT_NE(cont, nullptr);
    EXPECT_TRUE(cont->isEnabled());
    EXPECT_TRUE(cont->isBright());

    press("btnContinueEN");
    // A single frame is enough for the transition to begin and far too short for it to end, so its
    // kind can be read here.
    step(1.0 / 60.0);
    EXPECT_TRUE(engine::Director::shared().isInTransition());
    EXPECT_EQ(engine::Director::shared().transitionKind(), engine::Transition::Kind::MoveInRight);
    step(0.5);
    EXPECT_NE(find<SceneGame>(), nullptr);
    // Stage 4 and 3210 points must survive; a new game would have put them back to 1 and 0.
    EXPECT_EQ(store().getInt(keys::CURRENT_STAGE, -1), 4);
    EXPECT_EQ(store().getInt(keys::CURRENT_SCORE, -1), 3210);
}

TEST_F(MainMenuTest, VideoButtonPostsTheCodeAndRewardsAddSixStarsEachTime) {
    store().setInt(keys::STAR_NUM, 5);
    auto menu = openMenu();
    press("btnVideo");
    EXPECT_EQ(clicks(), 1);
    // The press does no more than store code 3 for the video call. Stars and reward panel stay as
    // they were until deliver() is called.
    EXPECT_EQ(diskInt(keys::ON_ENTER_CODE_VIDEO_CALL, 0), 3);
    EXPECT_EQ(store().getInt(keys::STAR_NUM, 0), 5);
    EXPECT_FALSE(menu->layerVideoFinish->isVisible());

    EXPECT_EQ(menu->starLabel->getString(), "5");
    // Delivery runs the whole reward at once: 5 + 6 = 11 stars on disk and on the label, the
    // pending code set back to 0 and the panel shown.
    VideoReward::deliver();
    EXPECT_EQ(diskInt(keys::STAR_NUM, 0), 11);
    EXPECT_EQ(menu->starLabel->getString(), "11");
    EXPECT_EQ(diskInt(keys::ON_ENTER_CODE, -1), 0);
    EXPECT_TRUE(menu->layerVideoFinish->isVisible());
    EXPECT_TRUE(logged("SceneMain onEnterFinish"));

    // Closed first, so that the second delivery can be seen to open it again; the count then goes
    // from 11 to 17.
    press("btnOk", menu->layerVideoFinish);
    EXPECT_FALSE(menu->layerVideoFinish->isVisible());
    press("btnVideo");
    VideoReward::deliver();
    EXPECT_EQ(store().getInt(keys::STAR_NUM, 0), 17);
    EXPECT_TRUE(menu->layerVideoFinish->isVisible());

    // A repeated notification with nothing pending adds nothing.
    engine::Director::shared().resendEnterFinished();
    EXPECT_EQ(store().getInt(keys::STAR_NUM, 0), 17);
}

TEST_F(MainMenuTest, StarCountSitsOnItsPlateAndFollowsTheDailyBonusClaim) {
    store().setInt(keys::STAR_NUM, 9);
    useHost(1, true);
    auto menu = openMenu();
    ASSERT_NE(menu->starLabel, nullptr);
    EXPECT_TRUE(menu->starLabel->isVisibleInTree());
    EXPECT_EQ(menu->starLabel->getString(), "9");
    auto plate = menu->rootNode->findChild("starPanel");
    ASSERT_NE(plate, nullptr);
    EXPECT_TRUE(plate->isVisibleInTree());
    const engine::Rect plateBox = worldBox(*plate);
    const engine::Rect labelBox = worldBox(*menu->starLabel);
    // Both boxes are upright rectangles, so if two opposite corners of the label lie on the plate,
    // the whole label does.
    EXPECT_TRUE(plateBox.contains(labelBox.origin) &&
                plateBox.contains(labelBox.origin +
                                  engine::Vec2{labelBox.size.width, labelBox.size.height}));

    ASSERT_TRUE(http->answer(timeBody(1773144000)));
    ASSERT_TRUE(menu->layerDailyBonus->rootNode->isVisible());
    // The claim adds 2 to the 9 stars, and the label must show it without the menu being opened
    // again.
    press("btnGet", menu->layerDailyBonus);
    EXPECT_EQ(menu->starLabel->getString(), "11");
    EXPECT_EQ(diskInt(keys::STAR_NUM, 0), 11);
}

// Every node of the tree in the order it is drawn: a node, then its children by depth.
void appendInDrawingOrder(const engine::NodePtr& node, std::vector<engine::Node*>& out) {
    // The node goes in ahead of its children, so a whole subtree fills one unbroken run of the
    // list. The test below relies on this, and on getChildren() giving the children in order of
    // depth.
    out.push_back(node.get());
    for (const auto& child : node->getChildren()) appendInDrawingOrder(child, out);
}

// The continue button's light sweep (z 1) and the new-game dialog (z 10) are menu nodes too.
TEST_F(MainMenuTest, PanelsAreDrawnAboveEveryMenuNodeTheLightSweepIncluded) {
    storeGameInProgress();  // the light sweeps over the continue button
    auto menu = openMenu();
    auto light = menu->rootNode->findChild("animLight");
    ASSERT_NE(light, nullptr);
    auto cont = menu->rootNode->findChild("btnContinueEN");
    ASSERT_NE(cont, nullptr);

    // Drawn after every node of the menu: the video reward after the daily bonus.
    std::vector<engine::Node*> order;
    appendInDrawingOrder(menu->rootNode, order);
    // Gives a node's place in the drawing order; a node that is not in the tree gets order.size(),
    // one past the last place.
    const auto at = [&](const engine::NodePtr& node) {
        return std::find(order.begin(), order.end(), node.get()) - order.begin();
    };
    const auto daily = at(menu->layerDailyBonus), video = at(menu->layerVideoFinish);
    EXPECT_LT(daily, video);
    std::vector<engine::Node*> panels;
    appendInDrawingOrder(menu->layerDailyBonus, panels);
    appendInDrawingOrder(menu->layerVideoFinish, panels);
    // The two panels must form the tail of the list, with nothing of the menu among or after them.
    // With 20 nodes and the daily bonus at 14, places 14 to 19 must belong to a panel and 0 to 13
    // must not.
    for (size_t i = 0; i < order.size(); ++i) {
        const bool ofAPanel = std::find(panels.begin(), panels.end(), order[i]) != panels.end();
        EXPECT_EQ(ofAPanel, static_cast<long>(i) >= daily) << i << " " << order[i]->getName();
    }
    EXPECT_LT(at(light), daily);
    EXPECT_LT(at(menu->layerNewSure), daily);

    // As the player sees it: where the daily bonus covers the continue button, the light never
    // shows.
    const engine::Rect sweep = worldBox(*cont);
    // Draws the same area with and without the light and compares the pixels. No time passes
    // between the two drawings, so a difference can come from the light alone. The light is made
    // visible again for the next sample.
    const auto lightShows = [&] {
        const auto withLight = drawnPixels(sweep).colors;
        light->setVisible(false);
        const auto withoutLight = drawnPixels(sweep).colors;
        light->setVisible(true);
        return withLight != withoutLight;
    };
    const auto showsDuringOneSweep = [&] {
        bool seen = false;
        // Takes 16 samples 0.125 seconds apart, 2 seconds in all. lightShows() stands before the
        // || so that it also runs once the light has been seen.
        for (int k = 0; k < 16; ++k, step(0.125)) seen = lightShows() || seen;
        return seen;
    };
    // This check must come first: if the light never showed on the bare button, its absence under
    // the daily bonus would mean nothing.
    ASSERT_TRUE(showsDuringOneSweep()) << "the light never crosses the button";
    menu->layerDailyBonus->rootNode->setVisible(true);
    EXPECT_FALSE(showsDuringOneSweep()) << "the light crosses the daily bonus";
}

TEST_F(MainMenuTest, PendingCodesOnEnteringAreConsumedOnce) {
    // Code 3 pays six stars and opens the reward panel. Code 5 pays nothing but is cleared all the
    // same, so an unknown code does not stay pending.
    const struct {
        int code;
        int starsAfter;
    } cases[] = {{0, 0}, {3, 6}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        // Drops the scene of the previous case before its store is replaced.
        engine::Director::shared().reset();
        freshStore();
        if (c.code) store().setInt(keys::ON_ENTER_CODE, c.code);
        auto scene = SceneMain::createScene();
        // Counted after the scene is built, because building it already saves the language. What
        // is left to measure is entering, which must not write to disk when no code is pending.
        const auto flushesAfterBuild = store().flushCount();
        runScene(scene);
        EXPECT_EQ(store().getInt(keys::STAR_NUM, 0), c.starsAfter);
        EXPECT_EQ(store().getInt(keys::ON_ENTER_CODE, 0), 0);
        // A used code is set to 0 and its key stays; with no code to begin with, the key must not
        // appear.
        EXPECT_EQ(store().has(keys::ON_ENTER_CODE), c.code != 0);
        EXPECT_EQ(diskInt(keys::STAR_NUM, 0), c.starsAfter);
        EXPECT_EQ(diskInt(keys::ON_ENTER_CODE, 0), 0);
        if (c.code == 0) { EXPECT_EQ(store().flushCount(), flushesAfterBuild); }
        EXPECT_EQ(find<SceneMain>()->layerVideoFinish->isVisible(), c.code == 3);
    }
}

TEST_F(MainMenuTest, SettingsPushesThePauseScreenAndOtherButtonsOnlyClick) {
    auto menu = openMenu();
    // Taken before the two presses, to show that the rank and share buttons store nothing.
    const auto before = store().values();
    press("btnRank");
    press("btnShare");
    EXPECT_EQ(clicks(), 2);
    EXPECT_EQ(store().values(), before);

    press("btnSet");
    EXPECT_EQ(clicks(), 3);
    step(1.0 / 60.0);
    EXPECT_TRUE(engine::Director::shared().isInTransition());
    EXPECT_EQ(engine::Director::shared().transitionKind(), engine::Transition::Kind::CrossFade);
    step(0.3);
    // The menu stays on the stack under the pause screen, ready to be returned to.
    EXPECT_EQ(engine::Director::shared().sceneStackDepth(), 2u);
    EXPECT_NE(find<ScenePause>(), nullptr);
}

}  // namespace
