// Selection feedback and the idle hint: frames and hop, the pops-and-points preview, and the hint
// pulse that starts 5 s after the last accepted touch.
#include "animation_test_helpers.h"
#include "engine/core/Actions.h"

#include <algorithm>

using namespace anim_test;

namespace {

// Drives the selection frame, the clear preview and the idle hint on the fixture's stepped clock
// and compares sprites and labels at chosen moments. Tiles come from row 5: group() puts fresh
// records there, and the lists handed to the controller share those records with the grid. Times
// count from a now() taken just before the call under test, and some checks allow a frame of slack
// because state changes only when a frame is stepped.
class SelectionHintTest : public AnimationFixture {
protected:
    // Overwrites cells (5,0) to (5,n-1). The old picture is detached first, so a cell never shows
    // two sprites, and a later call in the same test gets tiles without leftover frames or
    // actions.
    MahjongList group(int n) {
        MahjongList g;
        for (int i = 0; i < n; ++i) {
            grid[5][i]->sprite->removeFromParent();
            grid[5][i] = makeRecord(5, i, true, true, 4);
            g.push_back(grid[5][i]);
        }
        return g;
    }
    // A touch the board accepts: the hint stops and is armed again.
    void acceptedTouch(const MahjongList& hint) {
        // The stop has to come first: animHint alone leaves a pending timer running, so the wait
        // would still count from the earlier touch.
        ctrl->animStopHint();
        ctrl->animHint(hint);
    }
};

TEST_F(SelectionHintTest, FrameOutlinesAndNudgesEachTileOfAGroup) {
    build();
    for (int size : {1, 3}) {
        SCOPED_TRACE("group of " + std::to_string(size));
        MahjongList g = group(size);
        const double t0 = now();
        ctrl->animFrame(g);
        for (const auto& t : g) {
            if (size < 2) {
                EXPECT_TRUE(t->sprite->getChildren().empty());
                EXPECT_EQ(t->sprite->getNumberOfRunningActions(), 0u);
                continue;
            }
            ASSERT_EQ(t->sprite->getChildren().size(), 1u);
            auto frame = std::static_pointer_cast<engine::Sprite>(t->sprite->getChildren()[0]);
            EXPECT_EQ(frame->getFile(), "SceneGame/MJ_line.png");
            EXPECT_EQ(frame->getAnchorPoint(), engine::Vec2(0, 0));
            EXPECT_EQ(frame->getPosition(), engine::Vec2(-2, 0));
        }
        // The hop: up by a tenth of the tile height in 0.07 s and back down by 0.14 s.
        const float y0 = cellPosition(5, 0).y;
        std::vector<float> highest(g.size(), y0);
        advanceTo(0.14, t0, [&] {
            for (size_t i = 0; i < g.size(); ++i) highest[i] = std::max(highest[i], g[i]->sprite->getPositionY());
        });
        const float hop = size < 2 ? 0.f : 0.1f * kTileHeight;
        // The peak at 0.07 s can fall between two frames, so the highest sample may miss it by up
        // to one frame of travel: a speed of 0.1 x height / 0.07 s, times kFrame.
        const float perFrame = 0.1f * kTileHeight * static_cast<float>(kFrame / 0.07);
        for (size_t i = 0; i < g.size(); ++i) EXPECT_NEAR(highest[i] - y0, hop, perFrame);
        // One more frame lets the finished action be dropped before the running actions are
        // counted.
        advanceTo(0.14 + kFrame, t0);
        for (const auto& t : g) {
            EXPECT_NEAR(t->sprite->getPositionY(), y0, 0.01f);
            EXPECT_EQ(t->sprite->getNumberOfRunningActions(), 0u);
        }

        ctrl->animFrameCleanFrame(g);
        for (const auto& t : g) EXPECT_TRUE(t->sprite->getChildren().empty());
    }
}

TEST_F(SelectionHintTest, FrameCleanOfASingleTileKeepsItsChildren) {
    build();
    MahjongList g = group(2);
    ctrl->animFrame(g);
    // A list of one is below the size that gets cleaned, even though this tile did receive its
    // frame as part of a pair.
    ctrl->animFrameCleanFrame({g[0]});
    EXPECT_EQ(g[0]->sprite->getChildren().size(), 1u);
}

TEST_F(SelectionHintTest, PreviewShowsPopsAndPointsPerLanguage) {
    struct Case { int language; int count; std::string text; };
    // The points fit 5 x count x count: 3 tiles give 45 and 2 give 20. Language 5 gets the English
    // text and font, and a count of 0 must produce no label.
    const Case cases[] = {
        {0, 3, "3 Pop，45 Points"},
        {1, 3, "3 连消，45 分"},
        {2, 3, "3 連消，45 分"},
        {5, 2, "2 Pop，20 Points"},
        {0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.language) + ", " + std::to_string(c.count));
        // GoogleTest has already run SetUp once and will run TearDown after the body, so the cases
        // rebuild the fixture by hand and must pair the two calls, also on the early continue.
        SetUp();
        build(c.language);
        const double t0 = now();
        ctrl->animLabelClear(c.count);
        if (c.text.empty()) {
            EXPECT_EQ(ctrl->clearLabel, nullptr);
            EXPECT_TRUE(labelsOf(ctrl).empty());
            TearDown();
            continue;
        }
        engine::LabelPtr label = ctrl->clearLabel;
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
        EXPECT_EQ(label->getFontSize(), 30.f);
        EXPECT_EQ(label->getFont(), c.language == 2 ? "FZJZFW.ttf" : "FZJZJT.ttf");
        EXPECT_EQ(label->getPosition(), engine::Vec2(width() / 2, 0.8f * height()));
        EXPECT_FLOAT_EQ(label->getScale(), 0.1f);
        advanceTo(0.13, t0);
        EXPECT_FLOAT_EQ(label->getScale(), 1.f);
        advanceTo(2.1, t0);
        EXPECT_EQ(label->getOpacity(), 255);
        advanceTo(3.63, t0);
        EXPECT_EQ(label->getOpacity(), 0);
        EXPECT_EQ(label->getParent(), ctrl.get());  // faded, but still there
        ctrl->animLabelRemove();
        EXPECT_EQ(label->getParent(), nullptr);
        EXPECT_EQ(ctrl->clearLabel, nullptr);
        ctrl->animLabelRemove();
        TearDown();
    }
}

TEST_F(SelectionHintTest, HintPulsesFiveSecondsAfterTheLastAcceptedTouch) {
    build();
    MahjongList hint = group(2);
    const double t0 = now();
    acceptedTouch(hint);
    advanceTo(4.9, t0);
    EXPECT_EQ(hint[0]->sprite->getNumberOfRunningActions(), 0u);
    acceptedTouch(hint);  // a touch 4.9 s later starts the wait afresh
    const double t1 = now();
    // Had the first timer survived, it would fire 0.1 s after t1, well inside this wait.
    advanceTo(5.0 - kFrame, t1);
    for (const auto& t : hint) EXPECT_EQ(t->sprite->getNumberOfRunningActions(), 0u);
    advanceTo(5.0 + kFrame, t1);
    for (const auto& t : hint) EXPECT_EQ(t->sprite->getNumberOfRunningActions(), 1u);
    advanceTo(6.0, t1);
    for (const auto& t : hint) EXPECT_NEAR(t->sprite->getScale(), 0.8f, 0.01f);
    advanceTo(7.0, t1);
    for (const auto& t : hint) EXPECT_NEAR(t->sprite->getScale(), 1.f, 0.01f);
}

TEST_F(SelectionHintTest, ArmingAgainWhilePendingKeepsTheFirstTimer) {
    build();
    MahjongList first = group(2);
    MahjongList second = {grid[5][0], grid[5][1]};
    const double t0 = now();
    ctrl->animHint(first);
    advanceTo(3.0, t0);
    ctrl->animHint(second);  // the list is replaced, the timer is not restarted
    // Five seconds still count from t0; a timer restarted at 3 s would fire only at 8 s.
    advanceTo(5.0 + kFrame, t0);
    for (const auto& t : second) EXPECT_EQ(t->sprite->getNumberOfRunningActions(), 1u);
}

TEST_F(SelectionHintTest, StopMidPulseRestoresScaleOne) {
    build();
    MahjongList hint = group(3);
    const double t0 = now();
    ctrl->animHint(hint);
    advanceTo(5.5, t0);
    // Makes sure the stop hits a pulse that is half a second old; with the scale still at 1 the
    // checks below would prove nothing.
    ASSERT_LT(hint[0]->sprite->getScale(), 0.99f);
    ctrl->animStopHint();
    advance(1.0);
    for (const auto& t : hint) {
        EXPECT_FLOAT_EQ(t->sprite->getScale(), 1.f);
        EXPECT_EQ(t->sprite->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(SelectionHintTest, OneTileHintNeverPulsesAndItsStopTouchesNothing) {
    build();
    MahjongList hint = group(1);
    engine::SpritePtr picture = hint[0]->sprite;
    ctrl->animHint(hint);
    advance(5.5);
    EXPECT_EQ(picture->getNumberOfRunningActions(), 0u);
    // A scale and a move that do not come from the hint act as markers: for a larger hint the stop
    // resets the scale and ends the actions, but here it must leave both alone.
    picture->setScale(0.7f);
    picture->runAction(engine::act::moveBy(1.f, {10.f, 0.f}));
    ctrl->animStopHint();
    EXPECT_FLOAT_EQ(picture->getScale(), 0.7f);
    EXPECT_EQ(picture->getNumberOfRunningActions(), 1u);
    EXPECT_FALSE(ctrl->isScheduled("animHint"));
}

}  // namespace
