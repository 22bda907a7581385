// Building the game screen: labels, language nodes, centring, missing nodes and the hand-off code.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "board/GameStore.h"
#include "board/rules/Rules.h"
#include "board/rules/Score.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/screens/scenegame_helpers.h"

namespace scenegame_test {
namespace {

class SceneGameBuild : public SceneGameFixture {
protected:
    // Gives null when the layout has no node of that name, so callers test the result before using
    // it.
    engine::NodePtr layoutNode(const std::string& name) const {
        return screen->rootNode->findChild(name);
    }
};

// With no keys stored the screen falls back to score 0, stage 1 with its target of 1000, no stars
// and English. The game-over text and both dialogs must already exist, but hidden.
TEST_F(SceneGameBuild, EmptyStoreShowsTheFirstStageInEnglish) {
    startScreen(true);
    EXPECT_EQ(board().scoreLabel->getString(), "0");
    EXPECT_EQ(board().stageLabel->getString(), "1");
    EXPECT_EQ(board().targetLabel->getString(), "1000");
    EXPECT_EQ(screen->starLabel->getString(), "0");
    EXPECT_EQ(screen->languageStr, "EN");
    ASSERT_TRUE(screen->textOver);
    EXPECT_EQ(screen->textOver->getName(), "textOverEN");
    EXPECT_FALSE(screen->textOver->isVisible());
    ASSERT_TRUE(screen->layerContinue && screen->layerExit);
    EXPECT_FALSE(screen->layerContinue->isVisible());
    EXPECT_FALSE(screen->layerExit->isVisible());
    EXPECT_EQ(screen->getParent()->getChildren().size(), 1u) << "alone in its scene";
}

// The labels stand where the layout's nodes say, in their sizes and colours.
TEST_F(SceneGameBuild, LabelsShowTheStoredValuesAtTheirLayoutNodes) {
    // The values must be stored before startScreen, because the labels are checked right after the
    // build and no step is taken to refresh them.
    auto& store = engine::Store::shared();
    store.setInt(keys::CURRENT_SCORE, 3215);
    store.setInt(keys::CURRENT_STAGE, 3);
    store.setInt(keys::STAR_NUM, 17);
    store.setString(keys::MAHJONG, boardFromRows(kPlayRows));
    startScreen(false);

    struct Case {
        engine::LabelPtr label;
        const char* node;
        engine::Vec2 offset;
        const char* text;
        float size;
        engine::Vec2 anchor;
        engine::Color4B colour;
    };
    // The score and the stars are centred on their point, while stage and target have anchor (0,
    // 0) and grow to the right from it as digits are added. The 4500 is not stored; it is the
    // target the screen derives from stage 3.
    const Case cases[] = {
        {board().scoreLabel, "bgBoard", {0, 40}, "3215", 45, {0.5f, 0.5f}, {255, 214, 10, 255}},
        {board().stageLabel, "stageEN", {65, -21}, "3", 33, {0, 0}, {255, 226, 79, 255}},
        {board().targetLabel, "targetEN", {65, -21}, "4500", 33, {0, 0}, {255, 255, 255, 255}},
        {screen->starLabel, "starPanel", {-6, -2}, "17", 32, {0.5f, 0.5f}, {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        ASSERT_TRUE(c.label);
        auto node = layoutNode(c.node);
        ASSERT_TRUE(node);
        EXPECT_EQ(c.label->getParent(), screen->rootNode.get());
        EXPECT_EQ(c.label->getString(), c.text);
        EXPECT_EQ(c.label->getFont(), "FZJZJT.ttf");
        EXPECT_FLOAT_EQ(c.label->getFontSize(), c.size);
        EXPECT_EQ(c.label->getAnchorPoint(), c.anchor);
        EXPECT_EQ(c.label->getTextColor(), c.colour);
        // Works out the node's anchor point in its own space, takes it to world space and then
        // into that of rootNode, the label's parent. A node of 200 x 100 with anchor (0.5, 0.5)
        // starts from (100, 50). Going through world space keeps this right for nodes nested
        // deeper in the layout.
        const engine::Vec2 expected = screen->rootNode->convertToNodeSpace(
            node->convertToWorldSpace({node->getContentSize().width * node->getAnchorPoint().x,
                                       node->getContentSize().height * node->getAnchorPoint().y})) +
                                      c.offset;
        // The two conversions round in float, so the position is compared with a small tolerance.
        EXPECT_NEAR(c.label->getPositionX(), expected.x, 0.01f);
        EXPECT_NEAR(c.label->getPositionY(), expected.y, 0.01f);
    }
}

// Each language shows its own captions and dialog texts; the free button stays hidden.
TEST_F(SceneGameBuild, LanguageNodesFollowTheStoredLanguage) {
    const char* languages[] = {"EN", "CN", "TW"};
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        engine::Store::shared().setString(keys::LANGUAGE_STR, language);
        startScreen(false);
        const std::string L = language;
        for (const char* base :
             {"stage", "target", "retryText", "continueText", "btnRetry", "text2"}) {
            auto node = layoutNode(base + L);
            ASSERT_TRUE(node) << base;
            EXPECT_TRUE(node->isVisible()) << base;
            for (const char* other : languages) {
                if (L == other) continue;
                // A caption of another language may be absent from the layout, but if it is there
                // it must be hidden, or two languages would show on top of each other.
                auto foreign = layoutNode(std::string(base) + other);
                if (foreign) { EXPECT_FALSE(foreign->isVisible()) << base << other; }
            }
        }
        auto free = layoutNode("btnFree" + L);
        ASSERT_TRUE(free);
        EXPECT_FALSE(free->isVisible());
        ASSERT_TRUE(screen->textOver);
        EXPECT_EQ(screen->textOver->getName(), "textOver" + L);
        // A name the screen looks up in vain is logged, so a quiet log means that each lookup for
        // this language found its node.
        EXPECT_FALSE(loggedContaining("not found"));
    }
}

// The game's scene keeps the pictures its effects and tiles show, in the stored language, all
// shipped.
TEST_F(SceneGameBuild, TheSceneKeepsTheShippedPicturesOfItsEffectsInItsLanguage) {
    for (const char* language : {"EN", "CN", "TW"}) {
        SCOPED_TRACE(language);
        engine::Store::shared().setString(keys::LANGUAGE_STR, language);
        // Calls createScene directly, since the list of kept pictures belongs to the scene and not
        // to the game layer inside it.
        const engine::ScenePtr scene = SceneGame::createScene(false);
        const std::vector<std::string>& kept = scene->keptPictures();
        const std::string L = language;
        // Four pictures carry the language in their name and the other six are shared. Only their
        // presence is checked, so the scene may keep more.
        for (const std::string& expected :
             {"SceneGame/passtext" + L + ".png", "SceneGame/goodtext" + L + ".png",
              "SceneGame/cooltext" + L + ".png", "SceneGame/greattext" + L + ".png",
              std::string("mahjongclear_Animation/spark.png"),
              std::string("flashbomb_Animation/ember.png"),
              std::string("hammer_Animation/mallet.png"), std::string("space.png"),
              std::string("SceneGame/mj0.png"), std::string("SceneGame/mj4.png")}) {
            EXPECT_NE(std::find(kept.begin(), kept.end(), expected), kept.end()) << expected;
        }
        // Runs over the whole list, not just the names above, so an extra entry whose file does
        // not exist fails too.
        for (const std::string& picture : kept)
            EXPECT_FALSE(engine::Resources::shared().fullPath(picture).empty()) << picture;
    }
}

TEST_F(SceneGameBuild, LayoutIsCentredInTheVisibleWidth) {
    struct Case {
        float frameWidth, frameHeight;
    };
    for (const Case c : {Case{640, 960}, Case{750, 1334}, Case{600, 1200}, Case{1080, 1920}}) {
        SCOPED_TRACE(testing::Message() << c.frameWidth << "x" << c.frameHeight);
        // Set before startScreen so that the screen is built at this size and not resized to it
        // afterwards.
        engine::Director::shared().setFrameSize(c.frameWidth, c.frameHeight);
        startScreen(false);
        const float visibleWidth = engine::Director::shared().getVisibleSize().width;
        EXPECT_FLOAT_EQ(screen->visibleSize.width, visibleWidth);
        // The layout is 750 wide, so these are the gaps left of its x = 0 and right of its x =
        // 750. Unscaled in a visible width of 800, it spans 25 to 775 and both gaps are 25. In a
        // width of 700 both are -25, the layout being cut equally on each side.
        const float left = screen->rootNode->convertToWorldSpace({0, 0}).x;
        const float right = visibleWidth - screen->rootNode->convertToWorldSpace({750, 0}).x;
        EXPECT_NEAR(left, right, 0.01f) << "equal margins (negative when narrower)";
    }
}

TEST_F(SceneGameBuild, SoundIsStoppedWhenTheScreenIsBuilt) {
    // Something must be playing first, otherwise the check for silence would hold without the
    // screen doing anything.
    audio->playMusic("Music/bgMain.mp3", true);
    startScreen(false);
    EXPECT_FALSE(audio->isMusicPlaying());
    bool stoppedEffects = false;
    // The |= keeps the flag set once a stop was recorded, whatever events come after it.
    for (const auto& event : audio->events()) stoppedEffects |= event.what == "stopAllEffects";
    EXPECT_TRUE(stoppedEffects);
}

TEST_F(SceneGameBuild, CreateSceneHoldsOneGameScreen) {
    engine::Store::shared().setString(keys::MAHJONG, boardFromRows(kPlayRows));
    auto scene = SceneGame::createScene(false);
    ASSERT_EQ(scene->getChildren().size(), 1u);
    auto game = std::dynamic_pointer_cast<SceneGame>(scene->getChildren()[0]);
    ASSERT_TRUE(game);
    // No time passes after createScene, so touch must be open as soon as a stored game is built,
    // without waiting for an opening animation.
    EXPECT_TRUE(game->mahjongManager->canTouch) << "a stored game is shown at once";
    EXPECT_EQ(game->mahjongManager->getParent(), game.get());
}

// A reward code meant for the menu that reaches the game screen is dropped, and nothing else.
TEST_F(SceneGameBuild, HandOffCodeIsClearedAndNothingElseChanges) {
    auto& store = engine::Store::shared();
    store.setString(keys::MAHJONG, boardFromRows(kPlayRows));
    store.setInt(keys::STAR_NUM, 2);
    store.setInt(keys::ON_ENTER_CODE, keys::CODE_VIDEO_REWARD_MAIN);
    // Taken before the screen is built, so that whatever the build writes shows up in the
    // comparison below.
    auto before = store.values();
    startScreen(false);
    EXPECT_EQ(store.getInt(keys::ON_ENTER_CODE, -1), 0);
    // The cleared code must have reached the file as well. If it were only cleared in memory, the
    // next start would find the old code again.
    EXPECT_EQ(onDisk(keys::ON_ENTER_CODE), engine::Store::Value(0));
    auto after = store.values();
    // The code is the one value meant to change. Taking it out of both copies lets a single
    // comparison cover all the other keys, including any that were added or lost.
    after.erase(keys::ON_ENTER_CODE);
    before.erase(keys::ON_ENTER_CODE);
    EXPECT_EQ(after, before);
    EXPECT_EQ(screen->starLabel->getString(), "2");

    // A reward arriving while the screen runs: the notification comes again.
    store.setInt(keys::ON_ENTER_CODE, keys::CODE_VIDEO_REWARD_MAIN);
    // Repeats the notification on the same screen, without a rebuild, and allows one frame for the
    // answer. The stars must still be 2, so the code is dropped here too and pays nothing.
    engine::Director::shared().resendEnterFinished();
    advance(1.0 / 60.0);
    EXPECT_EQ(store.getInt(keys::ON_ENTER_CODE, -1), 0);
    EXPECT_EQ(store.getInt(keys::STAR_NUM, -1), 2);
}

TEST_F(SceneGameBuild, NoPendingCodeWritesNothing) {
    engine::Store::shared().setString(keys::MAHJONG, boardFromRows(kPlayRows));
    startScreen(false);
    // Counted after the build, so writes made while building do not matter. The repeated
    // notification must add no flush of its own.
    const uint64_t flushes = engine::Store::shared().flushCount();
    engine::Director::shared().resendEnterFinished();
    advance(1.0 / 60.0);
    EXPECT_EQ(engine::Store::shared().flushCount(), flushes);
    // Writing a 0 where no code was pending would create the key, so its absence shows that both
    // the build and the notification left it alone.
    EXPECT_FALSE(engine::Store::shared().has(keys::ON_ENTER_CODE));
}

// A store edited to the edge of 32 bits: every number is read into its range, shown, and the
// moves add to it without overflowing (the sanitizer build traps any signed overflow here).
TEST_F(SceneGameBuild, ExtremeStoredNumbersAreReadIntoRangeAndNeverOverflow) {
    auto& store = engine::Store::shared();
    store.setString(keys::MAHJONG, boardFromRows(kPlayRows));
    store.setInt(keys::STAR_NUM, INT_MAX);
    // Far above the highest stage, so it is read as rules::kMostStage, and the target label
    // follows from that limited stage and not from the stored number.
    store.setInt(keys::CURRENT_STAGE, 1'000'000'000);
    store.setInt(keys::CURRENT_SCORE, INT_MAX - 10);
    store.setInt(keys::LAST_SCORE, -5);
    store.setInt(keys::MAX_SCORE, INT_MIN);
    store.setBool(keys::CAN_CONTINUE, true);
    startScreen(false);
    EXPECT_EQ(board().stageLabel->getString(), std::to_string(rules::kMostStage));
    EXPECT_EQ(board().targetLabel->getString(), std::to_string(rules::targetScore(rules::kMostStage)));
    EXPECT_GT(rules::targetScore(rules::kMostStage), 0);
    EXPECT_EQ(board().scoreLabel->getString(), std::to_string(INT_MAX - 10));
    EXPECT_EQ(screen->starLabel->getString(), std::to_string(INT_MAX));

    tapCell(0, 4);
    // INT_MAX - 10 plus 45 would pass the limit by 35, so the sum has to stop at INT_MAX. The
    // store is read at once, without a step.
    tapCell(0, 4);  // 45 points on top of INT_MAX - 10
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), INT_MAX);
    // The label is read only after this time, whereas the stored score was already final right
    // after the tap.
    advance(3.0);
    EXPECT_EQ(board().scoreLabel->getString(), std::to_string(INT_MAX));
    ASSERT_TRUE(press("btnHammer"));
    // The hammer takes one star, which brings the full count down to INT_MAX - 1. Its use must
    // also leave the score, already at the limit, where it is.
    tapCell(2, 8);
    EXPECT_EQ(storedInt(keys::STAR_NUM, 0), INT_MAX - 1);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), INT_MAX);
    // From INT_MAX - 1 the first reward reaches the limit, and the second is added to a count that
    // is already full. Both paths must end at INT_MAX.
    GameStore::addStars(rules::kVideoRewardStars);
    GameStore::addStars(rules::kVideoRewardStars);
    EXPECT_EQ(storedInt(keys::STAR_NUM, 0), INT_MAX) << "a reward on a full purse keeps it full";
}

// A layout without the expected nodes still gives a playable screen, and names what is missing.
TEST_F(SceneGameBuild, MissingLayoutNodesAreLoggedAndNothingCrashes) {
    const auto dir = std::filesystem::temp_directory_path() / "scenegame_missing_nodes";
    std::filesystem::create_directories(dir / "SceneGame");
    // The layout holds nothing but its root. The stream is a temporary, closed at the end of this
    // statement, so the file is complete before startScreen loads it.
    std::ofstream(dir / "SceneGame" / "SceneGame.csb")
        << R"({"format": "lantilo-layout", "version": 1,
               "root": {"type": "node", "name": "root", "size": [750, 1334]}})";
    auto& resources = engine::Resources::shared();
    auto paths = resources.searchPaths();
    // Paths are searched in order, so the bare layout must come first to be found instead of the
    // shipped one. The other paths stay behind it, because pictures and fonts are still needed.
    paths.insert(paths.begin(), dir.string());
    resources.setSearchPaths(paths);
    engine::Store::shared().setString(keys::MAHJONG, boardFromRows(kPlayRows));
    engine::Store::shared().setInt(keys::STAR_NUM, 9);

    startScreen(false);
    for (const char* name : {"layerContinue", "layerExit", "stageEN", "bgBoard", "btnPause",
                             "btnHammer", "textOverEN"})
        EXPECT_TRUE(loggedContaining(std::string("\"") + name + "\"")) << name;

    // The board does not depend on the missing nodes, so two taps on one cell must still clear a
    // group and store its 45 points.
    tapCell(0, 4);
    tapCell(0, 4);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), 45);
    advance(2.0);
    // The layout has no buttons to press, so this handler and the ones below are called directly.
    // Each must cope with its dialog or button being null.
    screen->btnHammerCall();
    EXPECT_TRUE(screen->isHammerMode);
    screen->btnHammerCall();
    // Retry pays for a continue with stars, but only once the stage is over. Here the stage is
    // still running, so the 9 stars must remain.
    screen->btnRetryCall();
    EXPECT_EQ(storedInt(keys::STAR_NUM, 0), 9) << "no continue is sold while the stage is played";
    screen->btnLayerContinueCloseCall();
    screen->btnLayerExitCloseCall();
    // Confirming the exit must lead to the menu even though the exit dialog was never found. The
    // time after it lets the change of scene finish before the running scene is compared.
    screen->btnLayerExitOkCall();
    advance(3.6);
    EXPECT_EQ(engine::Director::shared().getRunningScene(), menuScene);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace scenegame_test
