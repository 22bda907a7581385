// The reward callback's three steps, and the desktop's rewarded-video stand-in that delivers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Store.h"
#include "platform/DesktopHost.h"
#include "platform/GameKeys.h"
#include "platform/HostBridge.h"
#include "platform/VideoReward.h"
#include "platform/VideoStandIn.h"
#include "platform/ViRaHelper.h"
#include "platform_test_helpers.h"

namespace {

// The value of a key as the file on disk holds it.
std::optional<int> storedOnDisk(const std::string& dataDir, const char* key) {
    // Pending writes must reach the file first. The second Store then reads the folder afresh, so
    // the result does not come from the shared store's memory.
    engine::Store::shared().waitForWrites();
    engine::Store onDisk;
    onDisk.open(dataDir);
    // Keeps a missing key apart from a stored 0, a difference the cases below depend on.
    if (!onDisk.has(key)) return std::nullopt;
    return onDisk.getInt(key, 0);
}

using VideoRewardTest = PlatformTest;

TEST_F(VideoRewardTest, PostsTheVideoCodeFlushesAndNotifiesTheRunningScene) {
    struct Case {
        std::vector<std::optional<int>> videoCalls;  // the code before each reward; nullopt: absent
        int posted;
    };
    const Case cases[] = {
        {{3}, 3},
        {{std::nullopt}, 0},     // never asked for: posts 0, which no screen acts on
        {{3, std::nullopt}, 3},  // the video code is not reset after use
        {{5, 3}, 3},             // a second reward before consumption overwrites the first
    };
    for (const Case& c : cases) {
        // Each case needs an empty store and a log without earlier reward lines, so the fixture is
        // renewed by hand. Whatever is taken from it, such as the scene's counter, has to be read
        // after SetUp().
        TearDown();
        SetUp();
        auto& store = engine::Store::shared();
        const int enteredBefore = scene->enterFinished;
        // What the running screen finds when notified: the code already on disk, the line logged.
        std::vector<std::optional<int>> onDiskWhenNotified;
        std::vector<int> logsWhenNotified;
        // Runs inside deliver(), at the moment the scene is notified. Sampling here proves the
        // order of the steps; a look after deliver() returned would only show that all of them
        // happened.
        scene->onNotified = [&] {
            onDiskWhenNotified.push_back(storedOnDisk(dataDir, keys::ON_ENTER_CODE));
            logsWhenNotified.push_back(loggedCount("获得奖励！"));
        };
        std::vector<int> expectedOnDisk;
        for (const auto& code : c.videoCalls) {
            // An absent code writes nothing, so an earlier one stays in force: {3, absent} expects
            // 3 and 3, while {5, 3} expects 5 and then 3.
            if (code) store.setInt(keys::ON_ENTER_CODE_VIDEO_CALL, *code);
            expectedOnDisk.push_back(store.getInt(keys::ON_ENTER_CODE_VIDEO_CALL, 0));
            VideoReward::deliver();
        }
        // The callback refers to locals of this round, so it must be gone before they are and
        // before the next TearDown().
        scene->onNotified = nullptr;
        ASSERT_EQ(onDiskWhenNotified.size(), c.videoCalls.size());
        for (size_t k = 0; k < c.videoCalls.size(); ++k) {
            EXPECT_EQ(onDiskWhenNotified[k], expectedOnDisk[k]) << "reward " << k;
            // The count includes the reward being delivered: the first notification finds one
            // line, the second finds two.
            EXPECT_EQ(logsWhenNotified[k], static_cast<int>(k) + 1) << "reward " << k;
        }
        // A missing key never equals a number, so the case that posts 0 passes only if the 0 was
        // really written.
        EXPECT_EQ(storedOnDisk(dataDir, keys::ON_ENTER_CODE), c.posted);
        EXPECT_EQ(scene->enterFinished, enteredBefore + static_cast<int>(c.videoCalls.size()));
        EXPECT_EQ(loggedCount("获得奖励！"), static_cast<int>(c.videoCalls.size()));
    }
}

class VideoStandInTest : public PlatformTest {
protected:
    void showWith(bool scripted) {
        DesktopHost::Settings settings;
        settings.scripted = scripted;
        HostBridge::setHost(std::make_shared<DesktopHost>(settings));
        // The reward copies this code to ON_ENTER_CODE, which is where rewardPosted() looks for
        // it.
        engine::Store::shared().setInt(keys::ON_ENTER_CODE_VIDEO_CALL, keys::CODE_VIDEO_REWARD_MAIN);
        ViRaHelper::showVideo();
    }
    engine::NodePtr standIn() const { return scene->getChildByName(VideoStandIn::NAME); }
    std::vector<std::string> labelTexts() const {
        std::vector<std::string> texts;
        if (auto node = standIn())
            for (const auto& child : node->getChildren())
                if (auto label = std::dynamic_pointer_cast<engine::Label>(child))
                    texts.push_back(label->getString());
        return texts;
    }
    bool showsText(const std::string& text) const {
        auto texts = labelTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool rewardPosted() const {
        return engine::Store::shared().getInt(keys::ON_ENTER_CODE, 0) == keys::CODE_VIDEO_REWARD_MAIN;
    }
};

TEST_F(VideoStandInTest, CountsDownOverTheRunningSceneThenDeliversTheReward) {
    showWith(false);
    ASSERT_NE(standIn(), nullptr);
    EXPECT_GT(standIn()->getLocalZOrder(), 1000);
    EXPECT_TRUE(showsText("Rewarded video"));
    EXPECT_TRUE(showsText("5"));
    const int entered = scene->enterFinished;

    // The label shows the remaining seconds rounded up: with 2.5 s left it reads 3.
    stepFrames(150);  // 2.5 s
    EXPECT_TRUE(showsText("3"));
    EXPECT_FALSE(rewardPosted());

    // 290 frames in all at 60 a second, just short of the 5 s at which the reward falls due.
    stepFrames(140);  // 4.83 s: still playing
    ASSERT_NE(standIn(), nullptr);
    EXPECT_FALSE(rewardPosted());
    EXPECT_EQ(scene->enterFinished, entered);

    // 305 frames make 5.08 s, so the end has been passed by a few frames.
    stepFrames(15);  // past 5 s
    EXPECT_EQ(standIn(), nullptr);
    EXPECT_TRUE(rewardPosted());
    EXPECT_EQ(scene->enterFinished, entered + 1);
    EXPECT_EQ(loggedCount("获得奖励！"), 1);

    stepFrames(600);  // delivered once only
    EXPECT_EQ(loggedCount("获得奖励！"), 1);
}

TEST_F(VideoStandInTest, SpeaksThePlayersLanguageInItsFont) {
    // Language 2 is the one with a font of its own. 7 stands for a value without texts, which
    // falls back to those of language 0.
    const struct {
        int language;
        const char* title;
        const char* skip;
        const char* font;
    } cases[] = {
        {0, "Rewarded video", "Skip", "FZJZJT.ttf"},
        {1, "奖励视频", "跳过", "FZJZJT.ttf"},
        {2, "獎勵影片", "跳過", "FZJZFW.ttf"},
        {7, "Rewarded video", "Skip", "FZJZJT.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language);
        if (auto old = standIn()) old->removeFromParent();
        engine::Store::shared().setInt(keys::LANGUAGE_INT, c.language);
        showWith(false);
        ASSERT_NE(standIn(), nullptr);
        EXPECT_TRUE(showsText(c.title));
        EXPECT_TRUE(showsText(c.skip));
        for (const auto& child : standIn()->getChildren()) {
            if (auto label = std::dynamic_pointer_cast<engine::Label>(child)) {
                EXPECT_EQ(label->getFont(), c.font) << label->getString();
            }
        }
    }
}

TEST_F(VideoStandInTest, SkippingClosesItAndEarnsNothing) {
    showWith(false);
    ASSERT_NE(standIn(), nullptr);
    // One second in, so the skip comes while the video is still playing.
    stepFrames(60);
    auto skip = std::dynamic_pointer_cast<engine::Button>(
        standIn()->getChildByName(VideoStandIn::SKIP_BUTTON_NAME));
    ASSERT_NE(skip, nullptr);
    skip->click();
    // Ten seconds is twice the video's length; a countdown that survived the skip would have
    // delivered its reward by now.
    stepFrames(600);
    EXPECT_EQ(standIn(), nullptr);
    EXPECT_FALSE(rewardPosted());
    EXPECT_FALSE(logged("获得奖励！"));
}

TEST_F(VideoStandInTest, ScriptedRunsShowNothingAndOneStandInAtATime) {
    showWith(true);
    EXPECT_EQ(standIn(), nullptr);
    stepFrames(600);
    EXPECT_FALSE(rewardPosted());

    showWith(false);
    // Asks again while the first video is still up; this call must not add a second node or a
    // second reward.
    ViRaHelper::showVideo();
    int standIns = 0;
    for (const auto& child : scene->getChildren()) standIns += child->getName() == VideoStandIn::NAME;
    EXPECT_EQ(standIns, 1);
    // 5.5 s is enough for two videos started together to finish, so a hidden second one would show
    // up as a second log line.
    stepFrames(330);
    EXPECT_EQ(loggedCount("获得奖励！"), 1);
}

TEST_F(VideoStandInTest, TouchesDoNotReachTheScreenBelow) {
    auto below = engine::Node::create();
    below->setContentSize(engine::Director::shared().getVisibleSize());
    int touched = 0;
    auto listener = std::make_shared<engine::TouchListener>();
    // Counts the touch and returns true to claim it.
    listener->onBegan = [&touched](const engine::Touch&) { return ++touched > 0; };
    below->setTouchListener(listener);
    scene->addChild(below);
    auto& director = engine::Director::shared();
    const engine::Vec2 centre{375.f, 667.f};

    director.touchBegan(0, centre);
    director.touchEnded(0, centre);
    // Without this check the test could pass for the wrong reason, with a listener that no touch
    // ever reaches.
    ASSERT_EQ(touched, 1) << "the screen below takes touches without a stand-in";

    showWith(false);
    director.touchBegan(0, centre);
    director.touchEnded(0, centre);
    EXPECT_EQ(touched, 1);
}

TEST_F(VideoStandInTest, KeysDoNotReachTheScreenBelowAndEscapeSkips) {
    auto below = engine::Node::create();
    int heard = 0;
    auto listener = std::make_shared<engine::KeyListener>();
    listener->onKey = [&heard](const engine::KeyEvent&) { return ++heard > 0; };
    below->setKeyListener(listener);
    scene->addChild(below);
    auto& director = engine::Director::shared();

    showWith(false);
    ASSERT_NE(standIn(), nullptr);
    EXPECT_TRUE(director.keyPressed({engine::Key::Right}));
    // The third field marks a repeat from a key held down. It is swallowed as well but must not
    // skip the video.
    EXPECT_TRUE(director.keyPressed({engine::Key::Escape, 0, true}));
    stepFrames(2);
    EXPECT_NE(standIn(), nullptr) << "a held Escape is not a new press";
    EXPECT_TRUE(director.keyPressed({engine::Key::Escape}));
    stepFrames(600);
    EXPECT_EQ(standIn(), nullptr);
    EXPECT_FALSE(rewardPosted());
    EXPECT_EQ(heard, 0);
    director.keyPressed({engine::Key::Right});
    EXPECT_EQ(heard, 1) << "the screen below hears keys again";
}

TEST_F(VideoStandInTest, FollowsTheFrameWhenItChangesSize) {
    showWith(false);
    ASSERT_NE(standIn(), nullptr);
    auto& director = engine::Director::shared();
    director.setFrameSize(1800.f, 600.f);
    // Read after the resize, because the visible size follows the shape of the frame and the old
    // middle would be wrong.
    const float middle = director.getVisibleSize().width / 2;
    EXPECT_EQ(standIn()->getContentSize(), director.getVisibleSize());
    for (const auto& child : standIn()->getChildren())
        EXPECT_FLOAT_EQ(child->getPositionX(), middle) << "centred: " << child->getName();
    // The director is shared by the whole test program, so the frame is put back to 640 by 960 for
    // the tests that follow.
    director.setFrameSize(640.f, 960.f);
}

}  // namespace
