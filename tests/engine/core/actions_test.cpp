// Actions on the virtual clock: exact timing, end values, easings, combinations, reverse, stopping.
#include <cmath>
#include <functional>

#include "core_test_helpers.h"
#include "engine/core/Actions.h"
#include "engine/core/Node.h"

using namespace engine;
using enginetest::CoreTest;
using enginetest::kFrame;

namespace {

// Runs actions on nodes of a live scene, steps the director by hand, then compares node state or
// what call-backs recorded with the frame arithmetic. SetUp hangs a fresh node under the fixture's
// running scene, which is what makes its actions advance. Tests either step a fixed number of
// frames and look, or let frameWhen count the frames until a condition holds. Call-backs capture
// locals by reference, so those locals have to outlive the stepping. Later tests change the tree
// or stop actions in the middle of a step and check that nothing stopped still fires.
class ActionsTest : public CoreTest {
protected:
    NodePtr node = Node::create();
    void SetUp() override {
        // The base must run first: it creates the scene that the node is added to.
        CoreTest::SetUp();
        scene->addChild(node);
    }
    // The frame (1-based) in which fn first reports true, or -1 within maxFrames.
    int frameWhen(const std::function<bool()>& fn, int maxFrames = 600) {
        // Steps before it asks, so the count starts at the call and a condition that already holds
        // gives 1, not 0. The clock stays at the frame found.
        for (int i = 1; i <= maxFrames; ++i) {
            frames(1);
            if (fn()) return i;
        }
        return -1;
    }
};

TEST_F(ActionsTest, CallAfterWaitFiresInTheFrameItsTimeHasElapsed) {
    for (float seconds : {0.1f, 0.25f, 0.3f, 0.5f, 0.85f, 1.f, 2.4f}) {
        SCOPED_TRACE(seconds);
        bool fired = false;
        node->runAction(act::sequence({act::wait(seconds), act::call([&] { fired = true; })}));
        // 0.1 s is frame 6, 0.25 s is 15 and 2.4 s is 144. The product is rounded because a float
        // such as 0.85f times 60 need not be exactly 51. The action has ended by then, so the next
        // duration can reuse the node.
        EXPECT_EQ(frameWhen([&] { return fired; }), std::lround(seconds * 60));
    }
}

TEST_F(ActionsTest, LeftoverTimeCarriesThroughASequence) {
    // At 40 ms a frame no duration is a whole number of frames: each call-back must still fire in
    // the frame in which the sum of the waits before it has elapsed.
    std::vector<double> firedAt;
    auto mark = [&] { firedAt.push_back(Director::shared().elapsed()); };
    // The first wait ends inside step 2 (0.04 to 0.08) with 0.03 s over, which the second wait
    // uses to end at 0.12, in step 3. The third ends at 0.23, in step 6. Dropping the leftover
    // would start the second wait at 0.08 and end it at 0.15, a step late.
    node->runAction(act::sequence({act::wait(0.05f), act::call(mark), act::wait(0.07f),
                                   act::call(mark), act::call(mark), act::wait(0.11f),
                                   act::call(mark)}));
    const double dt = 0.04;
    for (int i = 0; i < 10; ++i) Director::shared().step(dt);
    const double ends[] = {0.05, 0.12, 0.12, 0.23};
    // Must stop the test on a mismatch: the loop below indexes ends by the size of firedAt.
    ASSERT_EQ(firedAt.size(), std::size(ends));
    for (size_t i = 0; i < firedAt.size(); ++i) {
        // elapsed() is read before the step's time is added: the call fired in step k means
        // k*dt >= end > (k-1)*dt.
        const double stepEnd = firedAt[i] + dt;
        // Step 3 ends at 0.12, the very moment the second wait does, so the sum needs a little
        // room for rounding.
        EXPECT_GE(stepEnd + 1e-9, ends[i]) << i;
        EXPECT_LT(firedAt[i], ends[i]) << i;
    }
}

TEST_F(ActionsTest, EndValuesAreExact) {
    struct Case {
        const char* name;
        // A factory, so the action is built only when its case runs.
        std::function<ActionPtr()> make;
        std::function<void(Node&)> check;
    };
    // Compares floats with no tolerance: the last update has to land on the target itself, not on
    // an interpolation close to it.
    auto ended = [](float v, float expected) { EXPECT_EQ(v, expected); };
    const std::vector<Case> cases = {
        {"moveTo", [] { return act::moveTo(0.3f, {12.5f, -7.f}); },
         [&](Node& n) { ended(n.getPositionX(), 12.5f), ended(n.getPositionY(), -7.f); }},
        {"moveBy", [] { return act::moveBy(0.3f, {10.f, 20.f}); },
         [&](Node& n) { ended(n.getPositionX(), 100.f + 10.f), ended(n.getPositionY(), 50.f + 20.f); }},
        {"scaleTo", [] { return act::scaleTo(0.2f, 1.5f, 0.5f); },
         [&](Node& n) { ended(n.getScaleX(), 1.5f), ended(n.getScaleY(), 0.5f); }},
        {"scaleBy", [] { return act::scaleBy(0.2f, 3.f); },
         [&](Node& n) { ended(n.getScaleX(), 2.f * 3.f), ended(n.getScaleY(), 2.f * 3.f); }},
        {"fadeOut", [] { return act::fadeOut(0.4f); },
         [](Node& n) { EXPECT_EQ(n.getOpacity(), 0); }},
        {"fadeTo", [] { return act::fadeTo(0.4f, 77); },
         [](Node& n) { EXPECT_EQ(n.getOpacity(), 77); }},
        {"rotateBy", [] { return act::rotateBy(0.5f, 90.f); },
         [&](Node& n) { ended(n.getRotation(), 30.f + 90.f); }},
        {"quarticIn", [] { return act::easeQuarticIn(act::moveTo(0.3f, {1.f, 2.f})); },
         [&](Node& n) { ended(n.getPositionX(), 1.f), ended(n.getPositionY(), 2.f); }},
        {"quarticOut", [] { return act::easeQuarticOut(act::scaleTo(0.3f, 0.25f)); },
         [&](Node& n) { ended(n.getScaleX(), 0.25f); }},
        {"rateOut", [] { return act::easeOut(act::moveBy(0.3f, {5.f, 5.f}), 7.f); },
         [&](Node& n) { ended(n.getPositionX(), 100.f + 5.f); }},
        {"bounceOut", [] { return act::easeBounceOut(act::moveTo(0.7f, {-3.f, 9.f})); },
         [&](Node& n) { ended(n.getPositionX(), -3.f), ended(n.getPositionY(), 9.f); }},
        {"blink", [] { return act::blink(0.5f, 3); },
         [](Node& n) { EXPECT_TRUE(n.isVisible()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto n = Node::create();
        // The start values differ from the targets and from zero, so relative actions show that
        // they build on them: 100 + 10 for moveBy, 2 * 3 for scaleBy, 30 + 90 for rotateBy.
        n->setPosition(100.f, 50.f);
        n->setScale(2.f);
        n->setRotation(30.f);
        scene->addChild(n);
        auto a = n->runAction(c.make());
        // The longest case, 0.7 s, takes 42 frames, so 60 finish each of them.
        frames(60);
        EXPECT_TRUE(a->isDone());
        // A finished action is also dropped by its node, while the pointer kept in `a` still lets
        // the test ask it isDone().
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        c.check(*n);
    }
}

TEST_F(ActionsTest, EasingsShapeTheMiddleOfAMove) {
    struct Case {
        const char* name;
        std::function<ActionPtr(ActionPtr)> wrap;
        float expectedFraction;  // of the distance, half-way through
    };
    // Values of each curve at t = 0.5: 0.5^4 = 0.0625 for quarticIn, 1 - 0.5^4 = 0.9375 for
    // quarticOut, 0.5^(1/7), about 0.906, for a rate of 7, and 0.75 + 7.5625 * (0.5 - 1.5/2.75)^2
    // = 0.765625 for the bounce.
    const std::vector<Case> cases = {
        {"linear", [](ActionPtr a) { return a; }, 0.5f},
        {"quarticIn", act::easeQuarticIn, 0.0625f},
        {"quarticOut", act::easeQuarticOut, 0.9375f},
        {"rateOut7", [](ActionPtr a) { return act::easeOut(a, 7.f); }, std::pow(0.5f, 1.f / 7.f)},
        {"bounceOut", act::easeBounceOut, 0.765625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // moveBy is relative, so each curve needs the node back at zero.
        node->setPosition(0.f, 0.f);
        node->runAction(c.wrap(act::moveBy(1.f, {200.f, 0.f})));
        frames(30);
        // Thirty added steps of 1/60 s need not make exactly half a second, hence the tolerance.
        // For quarticIn the node should be at 200 * 0.0625 = 12.5.
        EXPECT_NEAR(node->getPositionX(), 200.f * c.expectedFraction, 1e-3f);
        frames(30);
        EXPECT_FLOAT_EQ(node->getPositionX(), 200.f);
    }
}

TEST_F(ActionsTest, EaseCurvesStartAtZeroAndEndAtOne) {
    const std::vector<std::pair<const char*, std::function<float(float)>>> curves = {
        {"quarticIn", ease::quarticIn},
        {"quarticOut", ease::quarticOut},
        {"rateOut", [](float t) { return ease::rateOut(t, 7.f); }},
        {"bounceOut", ease::bounceOut},
    };
    for (const auto& [name, f] : curves) {
        SCOPED_TRACE(name);
        // Exact at both ends, since an eased action that must end on its target cannot afford a
        // curve that stops just short of 1.
        EXPECT_EQ(f(0.f), 0.f);
        EXPECT_EQ(f(1.f), 1.f);
        // Inside the range only the bounds are checked, not that the curve rises: a bounce falls
        // back on its way.
        for (float t = 0.05f; t < 1.f; t += 0.05f) {
            EXPECT_GE(f(t), 0.f);
            EXPECT_LE(f(t), 1.f);
        }
    }
}

TEST_F(ActionsTest, BlinkTogglesAndRestoresVisibility) {
    // Two blinks in 1 s make slices of 30 frames: 15 hidden, then 15 shown.
    node->runAction(act::blink(1.f, 2));
    std::vector<bool> seen;
    // Stops one frame short of the end, so the state after the last frame is checked apart from
    // the blinking.
    for (int i = 0; i < 59; ++i) {
        frames(1);
        seen.push_back(node->isVisible());
    }
    // Each half-second slice is hidden in its first half and shown in its second.
    EXPECT_FALSE(seen[5]);
    // seen[i] is the state after i + 1 frames. The four samples, after 6, 21, 36 and 51 frames,
    // keep well away from the changes at 15, 30 and 45.
    EXPECT_TRUE(seen[20]);
    EXPECT_FALSE(seen[35]);
    EXPECT_TRUE(seen[50]);
    frames(1);
    EXPECT_TRUE(node->isVisible());

    // A hidden node blinks and ends hidden again; stopping it early restores too.
    node->setVisible(false);
    node->runAction(act::blink(1.f, 2));
    frames(20);
    // After 20 frames the blink is in the shown half of its first slice, so the stop below has a
    // change to undo.
    EXPECT_TRUE(node->isVisible());
    node->stopAllActions();
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionsTest, SpawnEndsWithItsLongestPart) {
    bool after = false;
    node->runAction(act::sequence({act::spawn({act::moveBy(0.2f, {10.f, 0.f}),
                                               act::scaleTo(0.5f, 2.f), act::fadeOut(0.1f)}),
                                   act::call([&] { after = true; })}));
    // At 0.2 s the move has just ended and the fade ended at frame 6, but the scale runs on to
    // frame 30 and holds the sequence back.
    frames(12);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FALSE(after);
    // frameWhen counts from frame 12, so the call at frame 30 is its 18th.
    EXPECT_EQ(frameWhen([&] { return after; }), 30 - 12);
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
}

TEST_F(ActionsTest, RepeatForeverRestartsWithTheLeftover) {
    int count = 0;
    node->runAction(act::repeatForever(
        act::sequence({act::wait(0.1f), act::call([&] { ++count; })})));
    // Ten rounds of 6 frames fill the 60 exactly, so time lost at any restart would leave the
    // count at 9.
    frames(60);
    EXPECT_EQ(count, 10);
    // An inner action that takes no time runs once a frame rather than hanging the step.
    int instant = 0;
    node->runAction(act::repeatForever(act::call([&] { ++instant; })));
    frames(3);
    EXPECT_EQ(instant, 3);
}

TEST_F(ActionsTest, ReverseUndoesMovesScalesAndSequences) {
    node->setPosition(40.f, 60.f);
    node->setScale(1.5f);
    // Takes (40, 60) at scale 1.5 to (70, 50) at scale 3 in 30 frames. The same object is played
    // and asked for its reverse.
    auto forward = act::sequence({act::moveBy(0.25f, {30.f, -10.f}), act::scaleBy(0.25f, 2.f)});
    node->runAction(act::sequence({forward, forward->reverse()}));
    frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 70.f);
    EXPECT_FLOAT_EQ(node->getScale(), 3.f);
    // The reverse runs its parts backwards: the scale comes back first, the position after.
    frames(15);
    EXPECT_FLOAT_EQ(node->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 70.f);
    frames(15);
    EXPECT_FLOAT_EQ(node->getPositionX(), 40.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 60.f);
    // A call has no inverse and answers with null, so the result of reverse() needs a check before
    // use.
    EXPECT_EQ(act::call([] {})->reverse(), nullptr);
}

TEST_F(ActionsTest, StopAllCancelsPendingCallbacks) {
    bool fired = false;
    node->runAction(act::sequence({act::wait(0.2f), act::call([&] { fired = true; })}));
    // Five frames are 0.083 s, so the call due at frame 12 is still pending when the node is
    // stopped.
    frames(5);
    node->stopAllActions();
    frames(30);
    EXPECT_FALSE(fired);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, StopAllFromInsideACallbackStopsTheRestOfThatStep) {
    // Each shape stops its own node from a call-back; nothing after that call may run.
    using Shape = std::function<ActionPtr(ActionPtr stop, ActionPtr after)>;
    const std::vector<std::pair<const char*, Shape>> shapes = {
        {"sequence", [](ActionPtr stop, ActionPtr after) { return act::sequence({stop, after}); }},
        {"after a wait",
         [](ActionPtr stop, ActionPtr after) {
             return act::sequence({act::wait(0.1f), stop, after});
         }},
        {"inside a spawn",
         [](ActionPtr stop, ActionPtr after) {
             // Both branches fall due in the same frame, with the stopping one listed first, so
             // the spawn has to notice the stop between its parts.
             return act::spawn({act::sequence({act::wait(0.1f), stop}),
                                act::sequence({act::wait(0.1f), after})});
         }},
        {"inside a repeat",
         [](ActionPtr stop, ActionPtr after) {
             // The stop must end the current round and also prevent another: 30 frames would hold
             // five.
             return act::repeatForever(act::sequence({act::wait(0.1f), stop, after}));
         }},
    };
    for (const auto& [name, shape] : shapes) {
        SCOPED_TRACE(name);
        auto n = Node::create();
        scene->addChild(n);
        int after = 0;
        bool stopped = false;
        // `n` is captured by reference, so the node's own action does not own the node.
        n->runAction(shape(act::call([&] { stopped = true, n->stopAllActions(); }),
                           act::call([&] { ++after; })));
        // A separate action on the same node. For the shapes that wait it falls due in the very
        // frame of the stop, so stopping must also reach actions that the current step has yet to
        // update.
        n->runAction(act::sequence({act::wait(0.1f), act::call([&] { ++after; })}));
        frames(30);
        EXPECT_TRUE(stopped);
        EXPECT_EQ(after, 0);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionsTest, ARemovedNodeNeverFires) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    int fired = 0;
    child->runAction(act::sequence({act::wait(0.2f), act::call([&] { ++fired; })}));
    parent->runAction(act::sequence({act::wait(0.2f), act::call([&] { ++fired; })}));
    frames(3);
    parent->removeFromParent();
    // The child was never detached from its parent: leaving the scene stops the actions of the
    // whole subtree.
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    scene->addChild(parent);  // coming back does not revive what was stopped
    frames(30);
    EXPECT_EQ(fired, 0);
}

TEST_F(ActionsTest, ANodeRemovedDuringTheWalkIsNotUpdatedFurther) {
    auto first = Node::create();
    auto second = Node::create();
    scene->addChild(first);
    scene->addChild(second);
    bool secondFired = false;
    // Both waits end in frame 6 and `first` was added first, so it takes its sibling out of the
    // child list while that list is being walked.
    first->runAction(act::sequence({act::wait(0.1f), act::call([&] { second->removeFromParent(); })}));
    second->runAction(act::sequence({act::wait(0.1f), act::call([&] { secondFired = true; })}));
    frames(10);
    EXPECT_FALSE(secondFired);
    EXPECT_EQ(second->getParent(), nullptr);
}

TEST_F(ActionsTest, RemoveSelfDetachesAndFiresNothingAfter) {
    std::weak_ptr<Node> weak = node;
    bool after = false;
    node->runAction(act::sequence({act::wait(0.1f), act::removeSelf(),
                                   act::call([&] { after = true; })}));
    // The fixture's pointer has to go, or the weak pointer could not expire. From here the node
    // removes itself while its own action is running.
    node.reset();
    frames(10);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(scene->getChildren().empty());
    EXPECT_FALSE(after);
}

TEST_F(ActionsTest, ActionsOfNodesOutsideTheRunningSceneDoNotAdvance) {
    auto detached = Node::create();
    detached->runAction(act::moveBy(0.1f, {10.f, 0.f}));
    // The time spent outside is not saved up: the move still needs its full 6 frames once the node
    // is in the scene.
    frames(30);
    EXPECT_EQ(detached->getPositionX(), 0.f);
    scene->addChild(detached);
    frames(6);
    EXPECT_FLOAT_EQ(detached->getPositionX(), 10.f);
}

TEST_F(ActionsTest, AnActionRunFromACallbackCountsFromThatFrame) {
    auto later = Node::create();
    scene->addChild(later);  // walked after `node`: it must not get the starting frame's time
    int startedIn = 0, endedIn = 0;
    node->runAction(act::sequence({act::wait(0.25f), act::call([&] {
                                       // Within a step frameCount() gives the steps completed
                                       // before it, so one is added for the current one.
                                       startedIn = frameCount() + 1;
                                       later->runAction(act::sequence(
                                           {act::wait(0.25f),
                                            act::call([&] { endedIn = frameCount() + 1; })}));
                                   })}));
    frames(40);
    EXPECT_EQ(startedIn, 15);
    // 30, not 29: the wait begins during step 15 and is first advanced in step 16.
    EXPECT_EQ(endedIn, startedIn + 15);
}

TEST_F(ActionsTest, TimeToNextEventFollowsTheCurrentPart) {
    node->runAction(act::sequence({act::wait(0.5f), act::call([] {}), act::wait(1.f)}));
    // Half a second to the end of the current wait, not the 1.5 s of the whole sequence.
    EXPECT_NEAR(scene->timeToNextEvent(), 0.5, 1e-9);
    frames(15);
    EXPECT_NEAR(scene->timeToNextEvent(), 0.25, 1e-9);
    frames(15);
    // After 30 frames the call has run within the step and the second wait is current, with its
    // full second left.
    EXPECT_NEAR(scene->timeToNextEvent(), 1.0, 1e-9);
    node->stopAllActions();
    EXPECT_FALSE(scene->hasPendingWork());
}

}  // namespace
