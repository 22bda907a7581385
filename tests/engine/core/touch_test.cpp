// Touch dispatch: topmost first, claiming, swallowing, invisible nodes, buttons and transitions.
#include "core_test_helpers.h"
#include "engine/core/Button.h"
#include "engine/core/Node.h"

using namespace engine;
using enginetest::CoreTest;

namespace {

// Sends touches through the shared Director into a scene and compares what the listeners heard
// with an exact list. The listening nodes write into one shared list, so the order between nodes
// is checked as well as who was called. These nodes are given no size, yet they hear touches at
// whatever point a test picks; only buttons are tested against a box. Dispatch happens inside the
// Director's calls, so a tap can be judged at once, while scene changes need frames to run first.
class TouchTest : public CoreTest {
protected:
    std::vector<std::string> heard;
    // A node with a listener that notes every call under its name.
    NodePtr listening(const std::string& name, bool claims, bool swallow) {
        auto n = Node::create();
        n->setName(name);
        auto l = std::make_shared<TouchListener>();
        l->swallow = swallow;
        // The callbacks run long after this helper has returned, so name and claims are copied
        // into them; only the fixture is reached by pointer, for its list.
        l->onBegan = [this, name, claims](const Touch&) {
            heard.push_back(name + " began");
            return claims;
        };
        l->onMoved = [this, name](const Touch&) { heard.push_back(name + " moved"); };
        l->onEnded = [this, name](const Touch&) { heard.push_back(name + " ended"); };
        n->setTouchListener(l);
        return n;
    }
    void tap(const Vec2& p, int id = 0) {
        Director::shared().touchBegan(id, p);
        Director::shared().touchMoved(id, p);
        Director::shared().touchEnded(id, p);
    }
    using Heard = std::vector<std::string>;
};

TEST_F(TouchTest, TheNodeDrawnOnTopIsOfferedFirst) {
    // Nobody claims, so the touch is offered to all five nodes, and no moved or ended entries
    // follow.
    auto low = listening("low", false, false);
    auto high = listening("high", false, false);
    auto raised = listening("raised", false, false);
    auto child = listening("child", false, false);
    auto beneath = listening("beneath", false, false);
    // Added first, yet its order of 5 puts it above the other two. They share the default order,
    // so the later one, high, lies over low.
    scene->addChild(raised, 5);
    scene->addChild(low);
    scene->addChild(high);
    low->addChild(child);
    low->addChild(beneath, -1);  // drawn before its parent
    tap({1.f, 1.f});
    EXPECT_EQ(heard,
              (Heard{"raised began", "high began", "child began", "low began", "beneath began"}));
}

TEST_F(TouchTest, ClaimingAndSwallowing) {
    struct Case {
        const char* name;
        bool topClaims, topSwallows;
        Heard expected;
    };
    // The first case shows that swallowing takes effect only together with a claim: top has
    // swallow set but declines, so bottom is still offered the touch and top hears no move or end.
    const std::vector<Case> cases = {
        {"declined", false, true, {"top began", "bottom began", "bottom moved", "bottom ended"}},
        {"claimed, shared",
         true,
         false,
         {"top began", "bottom began", "top moved", "bottom moved", "top ended", "bottom ended"}},
        {"claimed, swallowed", true, true, {"top began", "top moved", "top ended"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nodes from the previous case would still be listening and would add their own entries to
        // the list.
        scene->removeAllChildren();
        heard.clear();
        scene->addChild(listening("bottom", true, false));
        // Added last with the same order as bottom, so it is offered the touch first.
        scene->addChild(listening("top", c.topClaims, c.topSwallows));
        tap({5.f, 5.f});
        EXPECT_EQ(heard, c.expected);
    }
}

TEST_F(TouchTest, InvisibleNodesGetNothing) {
    auto parent = Node::create();
    parent->addChild(listening("child", true, true));
    scene->addChild(parent);
    auto hidden = listening("hidden", true, true);
    hidden->setVisible(false);
    scene->addChild(hidden);
    // The child's own flag stays visible; it is silenced through its parent, while the other node
    // is hidden by its own flag.
    parent->setVisible(false);
    tap({1.f, 1.f});
    EXPECT_TRUE(heard.empty());
    // The hidden node still lies above the parent and would claim and swallow, so a list holding
    // only the child's entries shows that it was skipped.
    parent->setVisible(true);
    tap({1.f, 1.f});
    EXPECT_EQ(heard, (Heard{"child began", "child moved", "child ended"}));
}

TEST_F(TouchTest, MovesAndEndsGoOnlyToTheClaimersOfThatTouch) {
    auto a = listening("a", true, true);
    scene->addChild(a);
    // Touch 1 stays open while the events of touch 2 arrive, so a dispatcher that ignored ids
    // would give the listener an extra move and an early end.
    Director::shared().touchBegan(1, {0.f, 0.f});
    Director::shared().touchMoved(2, {0.f, 0.f});  // never began: nobody hears it
    Director::shared().touchEnded(2, {0.f, 0.f});
    Director::shared().touchEnded(1, {0.f, 0.f});
    Director::shared().touchEnded(1, {0.f, 0.f});  // already over
    EXPECT_EQ(heard, (Heard{"a began", "a ended"}));
}

TEST_F(TouchTest, ButtonsClickWhenReleasedInsideAndSwallow) {
    auto below = listening("below", true, false);
    scene->addChild(below);
    auto button = Button::create("b.png", "b-down.png");  // 70 x 88, centred on its position
    // The box now spans x from 165 to 235 and y from 256 to 344; the points below are chosen
    // against these edges.
    button->setPosition(200.f, 300.f);
    int clicks = 0;
    button->addClickEventListener([&] { ++clicks; });
    scene->addChild(button);

    Director::shared().touchBegan(0, {230.f, 340.f});
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(button->currentFile(), "b-down.png");
    // Sliding out of the box lifts the button but does not release the touch: the end outside
    // gives no click.
    Director::shared().touchMoved(0, {400.f, 340.f});
    EXPECT_FALSE(button->isPressed());
    Director::shared().touchEnded(0, {400.f, 340.f});
    EXPECT_EQ(clicks, 0);
    // Near the corner opposite the first touch, and still inside: 170 is above 165 and 260 is
    // above 256.
    tap({170.f, 260.f});
    EXPECT_EQ(clicks, 1);
    // Covers both touches so far. Even the one that was released outside stayed with the button
    // and never reached the node below.
    EXPECT_TRUE(heard.empty());

    tap({240.f, 300.f});  // outside the box: the touch falls through
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(heard.front(), "below began");

    heard.clear();
    button->setEnabled(false);
    // The centre of the box: a disabled button neither clicks nor holds the touch back.
    tap({200.f, 300.f});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(heard.front(), "below began");
}

TEST_F(TouchTest, AButtonRemovedByItsOwnClickIsSafe) {
    auto button = Button::create("b.png");
    std::weak_ptr<Button> weak = button;
    // Goes through the weak pointer because a shared one held by the button's own listener would
    // keep the button alive for good, and the last check could not pass.
    button->addClickEventListener([&] { weak.lock()->removeFromParent(); });
    scene->addChild(button);
    // From here the scene holds the button, so removing it inside the click drops that ownership
    // while the touch is still being dispatched.
    button.reset();
    tap(weak.lock()->getWorldPosition());
    EXPECT_TRUE(weak.expired());
}

TEST_F(TouchTest, NoTouchesDuringATransition) {
    auto next = Scene::create();
    next->addChild(listening("next", true, true));
    // Both scenes hold a node that would claim, so the empty list shows that neither the old nor
    // the new one is offered the touch.
    scene->addChild(listening("old", true, true));
    Director::shared().replaceScene(next, Transition::crossFade(0.2f));
    frames(1);
    tap({1.f, 1.f});
    EXPECT_TRUE(heard.empty());
    // Twelve frames have run since the replacement; the transition is over and the new scene
    // receives touches.
    frames(11);
    tap({1.f, 1.f});
    EXPECT_EQ(heard.front(), "next began");
}

TEST_F(TouchTest, ATouchHeldAcrossASceneChangeIsForgotten) {
    auto button = Button::create("b.png");
    int clicks = 0;
    button->addClickEventListener([&] { ++clicks; });
    scene->addChild(button);
    Director::shared().touchBegan(0, button->getWorldPosition());
    Director::shared().replaceScene(Scene::create());
    // The new scene takes over within this frame. The local pointer keeps the button alive, so its
    // state can still be asked for after its scene has gone.
    frames(1);
    EXPECT_FALSE(button->isPressed());
    // Released right at the button's position, which would click if the touch were still
    // remembered.
    Director::shared().touchEnded(0, button->getWorldPosition());
    EXPECT_EQ(clicks, 0);
}

}  // namespace
