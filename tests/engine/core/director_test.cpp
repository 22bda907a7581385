// The director: scene changes with and without transitions, the stack, the view and posted work.
#include <cmath>
#include <thread>

#include "core_test_helpers.h"
#include "engine/core/Actions.h"
#include "engine/core/Renderer.h"

using namespace engine;
using enginetest::CoreTest;
using enginetest::kFrame;

namespace {

// A scene that notes each lifecycle call with the step in which it happened.
class Tracked : public Scene {
public:
    // One notification and its step. Equality lets a test compare a whole history at once, order
    // included.
    struct Call {
        std::string what;
        int step;  // 1-based step number; 0 = before any step
        bool operator==(const Call& o) const { return what == o.what && step == o.step; }
    };
    std::vector<Call> calls;
    void onEnter() override {
        // The base goes first in each of these overrides, so the note is taken once its own
        // handling is done.
        Scene::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        note("finished");
    }
    void onExit() override {
        Scene::onExit();
        note("exit");
    }

private:
    void note(const char* what) {
        // During a step frames() still holds the number of steps done before it.
        calls.push_back({what, static_cast<int>(Director::shared().frames()) + 1});
    }
};

// Lets a failed comparison print "enter@5" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Tracked::Call& c) {
    return os << c.what << "@" << c.step;
}

using Calls = std::vector<Tracked::Call>;

class DirectorTest : public CoreTest {
protected:
    Director& director = Director::shared();
    std::shared_ptr<Tracked> first;
    void SetUp() override {
        CoreTest::SetUp();
        // Leaves the plain scene the base has just started, so that `first` is the only scene on
        // the stack. The inherited `scene` is not running in these tests.
        director.reset();
        first = std::make_shared<Tracked>();
        director.runWithScene(first);
    }
};

TEST_F(DirectorTest, RunWithSceneEntersAtOnce) {
    // No step has been made yet: frames() is 0 and note() adds one.
    EXPECT_EQ(first->calls, (Calls{{"enter", 1}, {"finished", 1}}));
    EXPECT_EQ(director.getRunningScene(), first);
    EXPECT_EQ(first->getContentSize(), director.getVisibleSize());
}

TEST_F(DirectorTest, ReplaceWithoutTransitionSwapsAtTheNextStep) {
    frames(3);
    auto second = std::make_shared<Tracked>();
    // Asked from a call-back of the running scene: nothing changes inside that step.
    first->runAction(act::call([&] { director.replaceScene(second); }));
    frames(1);
    EXPECT_EQ(director.getRunningScene(), first);
    EXPECT_TRUE(second->calls.empty());
    frames(1);
    EXPECT_EQ(first->calls.back(), (Tracked::Call{"exit", 5}));
    EXPECT_EQ(second->calls, (Calls{{"enter", 5}, {"finished", 5}}));
    EXPECT_EQ(director.getRunningScene(), second);
    // The new scene took the old one's place on the stack and was not put on top of it.
    EXPECT_EQ(director.sceneStackDepth(), 1u);
}

TEST_F(DirectorTest, TransitionsNotifyTheEnteringSceneWhenTheyEnd) {
    for (auto t : {Transition::crossFade(0.3f), Transition::moveInRight(0.5f),
                   Transition::crossFade(1.f)}) {
        SCOPED_TRACE(t.duration);
        // Each round's entering scene is the next round's outgoing one, so the cast finds a
        // Tracked every time.
        auto old = std::dynamic_pointer_cast<Tracked>(director.getRunningScene());
        auto next = std::make_shared<Tracked>();
        const int requestedAfter = frameCount();
        director.replaceScene(next, t);
        frames(1);
        const int start = requestedAfter + 1;
        EXPECT_EQ(next->calls, (Calls{{"enter", start}}));
        EXPECT_TRUE(director.isInTransition());
        EXPECT_EQ(director.getOutgoingScene(), old);
        EXPECT_EQ(director.transitionKind(), t.kind);
        // 18, 30 and 60 frames. Rounded because a float such as 0.3f times 60 may fall just beside
        // the whole number.
        const int length = static_cast<int>(std::lround(t.duration * 60));
        // With the step above this makes length - 1, one short of the end. The shortest fade is
        // then at 17/18, about 0.94.
        frames(length - 2);
        EXPECT_TRUE(director.isInTransition());
        EXPECT_GT(director.transitionProgress(), 0.9f);
        EXPECT_EQ(next->calls.size(), 1u);
        frames(1);
        EXPECT_FALSE(director.isInTransition());
        // The starting step counts towards the duration: a 0.3 s fade entered in step 1 finishes
        // in step 18. The old scene leaves in that same step.
        EXPECT_EQ(next->calls.back(), (Tracked::Call{"finished", start + length - 1}));
        EXPECT_EQ(old->calls.back(), (Tracked::Call{"exit", start + length - 1}));
        EXPECT_EQ(director.getOutgoingScene(), nullptr);
    }
}

// Starts a 0.25 s wait from its entering notifications and notes the step its call-back fires in.
class Timed : public Scene {
public:
    int enteredIn = 0, finishedIn = 0, enterWaitEnded = 0, finishWaitEnded = 0;
    void onEnter() override {
        Scene::onEnter();
        enteredIn = step();
        // An action here and a timer in the other notification, so that both ways of waiting are
        // covered.
        runAction(act::sequence({act::wait(0.25f), act::call([this] { enterWaitEnded = step(); })}));
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        finishedIn = step();
        scheduleOnce([this] { finishWaitEnded = step(); }, 0.25f, "wait");
    }

private:
    // The step in progress: frames() counts only those already completed.
    static int step() { return static_cast<int>(Director::shared().frames()) + 1; }
};

TEST_F(DirectorTest, WorkStartedByASceneChangeCountsFromItsMoment) {
    const int quarter = 15;  // frames in 0.25 s
    // Without a transition the scene enters at the start of a step: that step counts.
    auto plain = std::make_shared<Timed>();
    director.replaceScene(plain);
    frames(40);
    // Entered in step 1, the wait ends in step 15, because step 1 itself is counted.
    EXPECT_EQ(plain->enterWaitEnded, plain->enteredIn + quarter - 1);
    EXPECT_EQ(plain->finishWaitEnded, plain->finishedIn + quarter - 1);
    // A transition ends within a step: work started by its notification counts from the next.
    auto faded = std::make_shared<Timed>();
    director.replaceScene(faded, Transition::crossFade(0.1f));
    frames(40);
    EXPECT_EQ(faded->enterWaitEnded, faded->enteredIn + quarter - 1);
    // Entered in step 41, the 6-frame fade ends in step 46. Its timer first gets time in step 47
    // and fires in step 61, one later than the formula above would give.
    EXPECT_EQ(faded->finishWaitEnded, faded->finishedIn + quarter);
}

TEST_F(DirectorTest, TheLastOfSeveralPendingReplacementsWins) {
    auto a = std::make_shared<Tracked>();
    auto b = std::make_shared<Tracked>();
    std::weak_ptr<Scene> weakA = a;
    director.replaceScene(a);
    director.replaceScene(b, Transition::crossFade(0.2f));
    // Only the director could still hold `a`. Its expiry shows that the second request replaced
    // the first instead of queueing behind it.
    a.reset();
    frames(20);
    EXPECT_TRUE(weakA.expired());
    EXPECT_EQ(director.getRunningScene(), b);
    // One entry in step 1 and the end of the 12-frame fade in step 12.
    EXPECT_EQ(b->calls, (Calls{{"enter", 1}, {"finished", 12}}));
    // The replaced scene is released once the transition is over.
    std::weak_ptr<Scene> weakFirst = first;
    // The test's own pointer has to go before the weak one can show whether the director kept
    // another.
    first.reset();
    EXPECT_TRUE(weakFirst.expired());
}

TEST_F(DirectorTest, PushCoversAndPopResumesTheSceneBelow) {
    int ticks = 0;
    // A round without duration runs once a frame, so ticks counts the steps in which this scene
    // was updated.
    first->runAction(act::repeatForever(act::sequence({act::wait(0.f), act::call([&] { ++ticks; })})));
    frames(5);
    EXPECT_EQ(ticks, 5);
    auto top = std::make_shared<Tracked>();
    std::weak_ptr<Scene> weakTop = top;
    director.pushScene(top, Transition::crossFade(0.1f));
    const int length = 6;  // frames of a 0.1 s transition
    frames(length);
    // The covered scene runs beneath the transition until the step in which it ends.
    const int covered = 5 + length - 1;
    EXPECT_EQ(ticks, covered);
    EXPECT_EQ(director.sceneStackDepth(), 2u);
    EXPECT_EQ(top->calls, (Calls{{"enter", 6}, {"finished", 5 + length}}));
    frames(20);
    EXPECT_EQ(ticks, covered);
    // A covered scene is paused, not left: it gets no exit, and its actions are still there when
    // it returns.
    EXPECT_TRUE(first->isRunning());
    EXPECT_EQ(first->calls.back().what, "finished");

    director.popScene(Transition::crossFade(0.1f));
    // Gives up the test's pointer, so that weakTop can show the popped scene being released.
    top.reset();
    frames(length);
    // 5 + 6 + 20 + 6 = step 37. The scene is told "finished" again, now for its return.
    EXPECT_EQ(first->calls.back(), (Tracked::Call{"finished", 5 + length + 20 + length}));
    EXPECT_TRUE(weakTop.expired());
    EXPECT_EQ(director.sceneStackDepth(), 1u);
    EXPECT_EQ(director.getRunningScene(), first);
    frames(2);
    // 10 + 6 + 2 = 18. As the incoming scene it is updated in all 6 frames of the fade, the last
    // included.
    EXPECT_EQ(ticks, covered + length + 2);
}

TEST_F(DirectorTest, PopWithoutTransitionAndPopOfTheLastScene) {
    auto top = std::make_shared<Tracked>();
    director.pushScene(top);
    frames(1);
    director.popScene();
    frames(1);
    EXPECT_EQ(top->calls, (Calls{{"enter", 1}, {"finished", 1}, {"exit", 2}}));
    // The scene below hears "finished" without a new "enter", since it never left.
    EXPECT_EQ(first->calls.back(), (Tracked::Call{"finished", 2}));
    // With one scene left the pop is refused: the scene stays and one line is logged. The count
    // below covers the whole test, so any other log line would break it.
    director.popScene();
    frames(1);
    EXPECT_EQ(director.getRunningScene(), first);
    EXPECT_EQ(logs().size(), 1u);
}

TEST_F(DirectorTest, ResendEnterFinishedNotifiesTheRunningScene) {
    director.resendEnterFinished();
    EXPECT_EQ(first->calls.back(), (Tracked::Call{"finished", 1}));
    // The two calls from starting the scene and the one resent, which arrives at once, without a
    // step.
    EXPECT_EQ(first->calls.size(), 3u);
}

TEST_F(DirectorTest, ViewKeepsTheDesignHeightWhenWiderAndFitsTheDesignWidthWhenNarrower) {
    struct Case {
        float w, h;
        Size visible;
        float scale;
        float bandHeight;  // design units shown above and below the design height
    };
    // Wider than the design, the height sets the scale: 640 x 960 gives 960/1334 and shows about
    // 889 units across. Narrower, the width does: 1080 x 2340 gives 1.44, so the frame is 1625
    // units high and 145.5 of them show above and below the design's 1334.
    const Case cases[] = {
        {640.f, 960.f, {1334.f * 640.f / 960.f, 1334.f}, 960.f / 1334.f, 0.f},
        {768.f, 1024.f, {1334.f * 768.f / 1024.f, 1334.f}, 1024.f / 1334.f, 0.f},
        {750.f, 1334.f, {750.f, 1334.f}, 1.f, 0.f},
        {1800.f, 600.f, {4002.f, 1334.f}, 600.f / 1334.f, 0.f},
        {1080.f, 2340.f, {750.f, 1334.f}, 1080.f / 750.f, (2340.f / 1.44f - 1334.f) / 2},
        {300.f, 900.f, {750.f, 1334.f}, 0.4f, (2250.f - 1334.f) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        director.setFrameSize(c.w, c.h);
        const Size v = director.getVisibleSize();
        EXPECT_NEAR(v.width, c.visible.width, 0.01f);
        EXPECT_FLOAT_EQ(v.height, c.visible.height);
        EXPECT_FLOAT_EQ(director.getScaleFactor(), c.scale);
        const Rect frame = director.getFrameRect();
        // Design y = 0 is the bottom of the design area, not of the frame, so a lower band puts
        // the frame's origin below zero.
        EXPECT_NEAR(frame.origin.y, -c.bandHeight, 0.01f);
        EXPECT_NEAR(frame.size.height, 1334.f + 2 * c.bandHeight, 0.01f);
        // The frame's corners, both ways, and the design's corners inside the frame.
        const Vec2 topLeft = director.frameToDesign(0.f, 0.f);
        EXPECT_NEAR(topLeft.x, 0.f, 0.01f);
        EXPECT_NEAR(topLeft.y, 1334.f + c.bandHeight, 0.01f);
        const Vec2 bottomRight = director.frameToDesign(c.w, c.h);
        EXPECT_NEAR(bottomRight.x, v.width, 0.01f);
        EXPECT_NEAR(bottomRight.y, -c.bandHeight, 0.01f);
        for (const Vec2 p : {Vec2{0.f, 0.f}, Vec2{v.width, 1334.f}, Vec2{123.f, 456.f}}) {
            const Vec2 px = director.designToFrame(p);
            EXPECT_GE(px.x, -0.01f);
            EXPECT_LE(px.x, c.w + 0.01f);
            EXPECT_GE(px.y, -0.01f);
            EXPECT_LE(px.y, c.h + 0.01f);
            const Vec2 back = director.frameToDesign(px.x, px.y);
            EXPECT_NEAR(back.x, p.x, 0.01f);
            EXPECT_NEAR(back.y, p.y, 0.01f);
        }
    }
    director.setFrameSize(0.f, 960.f);  // refused, the last good size stays
    // 300 comes from the last case above.
    EXPECT_FLOAT_EQ(director.getFrameSize().width, 300.f);
}

// Counts the frame-size notices it hears and the visible width it laid out for.
class Resizable : public Scene {
public:
    int notices = 0;
    float laidOutWidth = 0.f;
    void onFrameSizeChanged() override {
        // The base has to handle the notice before the width is read for the layout.
        Scene::onFrameSizeChanged();
        ++notices;
        laidOutWidth = getContentSize().width;
    }
};

TEST_F(DirectorTest, ANewFrameSizeReachesEverySceneThatMayBeDrawn) {
    auto below = std::make_shared<Resizable>();
    auto covering = std::make_shared<Resizable>();
    auto incoming = std::make_shared<Resizable>();
    auto waiting = std::make_shared<Resizable>();
    director.replaceScene(below);
    frames(1);
    director.pushScene(covering);
    frames(1);
    director.replaceScene(incoming, Transition::crossFade(0.5f));  // `covering` goes out
    director.popScene();                                           // waits for the fade
    director.pushScene(waiting);
    // One step starts the 30-frame fade. That leaves one scene covered on the stack, one going
    // out, one coming in and one only requested.
    frames(1);
    // Once the fade was over the scenes would no longer hold these four places, and the checks
    // below would prove less.
    ASSERT_TRUE(director.isInTransition());

    director.setFrameSize(1800.f, 600.f);
    // Even the scene that has not been entered is told, once. 1334 * 1800 / 600 = 4002 units
    // across.
    for (const auto& s : {below, covering, incoming, waiting}) {
        EXPECT_EQ(s->notices, 1);
        EXPECT_FLOAT_EQ(s->laidOutWidth, 4002.f);
    }
    director.setFrameSize(1800.f, 600.f);  // the same size again: nothing to lay out
    EXPECT_EQ(below->notices, 1);
    const auto child = std::make_shared<Layer>();
    below->addChild(child);
    director.setFrameSize(640.f, 960.f);
    EXPECT_EQ(child->getContentSize(), director.getVisibleSize()) << "layers follow down the tree";
}

TEST_F(DirectorTest, PostedWorkRunsAtTheStartOfTheNextStep) {
    std::vector<std::string> order;
    first->scheduleOnce([&] { order.push_back("timer"); }, 0.f, "t");
    std::thread worker([&] { director.post([&] { order.push_back("posted"); }); });
    // Joined before the checks, so the work is certain to be queued and no other thread is near
    // `order`.
    worker.join();
    EXPECT_TRUE(order.empty());
    // Posted work is due at once, so a loop that sleeps until the next event must not sleep.
    EXPECT_EQ(director.timeToNextEvent(), 0.0);
    frames(1);
    // The timer was set first and is due in the same step, yet posted work goes ahead of it.
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "timer"}));
    EXPECT_FALSE(director.hasPendingWork());
}

TEST_F(DirectorTest, TimeToNextEventCoversTimersActionsAndTransitions) {
    first->scheduleOnce([] {}, 0.75f, "t");
    first->runAction(act::wait(0.5f));
    // The nearer of the two ends counts: the action's 0.5 s, not the timer's 0.75 s.
    EXPECT_NEAR(director.timeToNextEvent(), 0.5, 1e-9);
    frames(30);
    EXPECT_NEAR(director.timeToNextEvent(), 0.25, 1e-9);
    frames(15);
    // With nothing left to wait for the answer is just very large, so the test fixes no exact
    // value.
    EXPECT_GT(director.timeToNextEvent(), 1e6);
    director.replaceScene(Scene::create(), Transition::crossFade(0.4f));
    // A requested scene change needs a step right away, however long its transition is.
    EXPECT_EQ(director.timeToNextEvent(), 0.0);
    frames(1);
    // The step that starts the transition already uses up 1/60 s of it, leaving about 0.383 s.
    EXPECT_NEAR(director.timeToNextEvent(), 0.4 - kFrame, 1e-9);
}

TEST_F(DirectorTest, StepDrawsAndCountsTime) {
    class CountingRenderer : public Renderer {
    public:
        int frames = 0;
        void drawFrame() override { ++frames; }
        bool saveScreenshot(const std::string&) override { return false; }
    };
    auto r = std::make_shared<CountingRenderer>();
    director.setRenderer(r);
    frames(7);
    // The director outlives the test, so the renderer is taken away from it. `r` keeps the object
    // for the count below.
    director.setRenderer(nullptr);
    EXPECT_EQ(r->frames, 7);
    EXPECT_EQ(director.frames(), 7u);
    EXPECT_NEAR(director.elapsed(), 7 * kFrame, 1e-12);
}

TEST_F(DirectorTest, ResetLeavesEveryScene) {
    auto top = std::make_shared<Tracked>();
    director.pushScene(top);
    frames(1);
    top->scheduleOnce([] {}, 1.f, "t");
    director.reset();
    // Both scenes are left, the covered one as well as the one on top.
    EXPECT_EQ(top->calls.back().what, "exit");
    EXPECT_EQ(first->calls.back().what, "exit");
    // Leaving also cancels the timer that had a second to run.
    EXPECT_FALSE(top->isScheduled("t"));
    EXPECT_EQ(director.getRunningScene(), nullptr);
    EXPECT_EQ(director.elapsed(), 0.0);
}

}  // namespace
