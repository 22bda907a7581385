// The node tree: ordering, lookup, lifecycle notifications, transforms and one-shot timers.
#include <cmath>

#include "core_test_helpers.h"
#include "engine/core/Actions.h"
#include "engine/core/Button.h"
#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

using namespace engine;
using enginetest::CoreTest;

namespace {

// Records its lifecycle calls.
class Probe : public Node {
public:
    // Each probe has its own list, so tests can compare the order of calls within one node but not
    // between a parent and its child.
    std::vector<std::string> calls;
    // As in the other two overrides, the base runs first, so a call is noted only once Node has
    // done its own part.
    void onEnter() override {
        Node::onEnter();
        calls.push_back("enter");
    }
    void onEnterTransitionDidFinish() override {
        Node::onEnterTransitionDidFinish();
        calls.push_back("finished");
    }
    void onExit() override {
        Node::onExit();
        calls.push_back("exit");
    }
};

// Lists the children in their stored order, which is the order by depth that the sorting test
// checks.
std::vector<std::string> names(const Node& parent) {
    std::vector<std::string> out;
    for (const auto& c : parent.getChildren()) out.push_back(c->getName());
    return out;
}

NodePtr named(const std::string& name) {
    auto n = Node::create();
    n->setName(name);
    return n;
}

using NodeTest = CoreTest;

TEST_F(NodeTest, ChildrenAreSortedByDepthAndStableByArrival) {
    auto parent = Node::create();
    parent->addChild(named("a"), 1);
    parent->addChild(named("b"), 0);
    parent->addChild(named("c"), 1);
    parent->addChild(named("d"), -2);
    parent->addChild(named("e"), 0);
    // Depth -2 comes first, then b and e at 0, then a and c at 1, equals in the order they were
    // added.
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"d", "b", "e", "a", "c"}));
    parent->getChildByName("b")->setLocalZOrder(1);  // moves after its new equals
    EXPECT_EQ(names(*parent), (std::vector<std::string>{"d", "e", "a", "c", "b"}));
}

TEST_F(NodeTest, FindsChildrenDirectlyAndInTheWholeSubtree) {
    auto root = Node::create();
    auto panel = named("panel");
    auto deep = named("deep");
    panel->addChild(deep);
    root->addChild(panel);
    EXPECT_EQ(root->getChildByName("panel"), panel);
    // deep is a grandchild, out of reach for the direct lookup.
    EXPECT_EQ(root->getChildByName("deep"), nullptr);
    EXPECT_EQ(root->findChild("deep"), deep);
    EXPECT_EQ(root->findChild("missing"), nullptr);
    // The third argument names the child as it is added.
    root->addChild(Node::create(), 0, "renamed");
    EXPECT_NE(root->getChildByName("renamed"), nullptr);
}

TEST_F(NodeTest, RejectsASecondParentAndCycles) {
    auto a = Node::create();
    auto b = Node::create();
    a->addChild(b);
    // b keeps its first parent; the scene's request is refused, not treated as a move.
    scene->addChild(b);
    EXPECT_EQ(b->getParent(), a.get());
    // b is already below a, so taking a as its child would close a ring.
    b->addChild(a);
    EXPECT_EQ(a->getParent(), nullptr);
    a->addChild(a);
    EXPECT_EQ(a->getChildren().size(), 1u);
    a->addChild(nullptr);
    // One line for each refused call: the second parent, the ring, a node added to itself, and
    // null.
    EXPECT_EQ(logs().size(), 4u);
}

TEST_F(NodeTest, EnterAndExitFollowTheRunningScene) {
    auto probe = std::make_shared<Probe>();
    auto inner = std::make_shared<Probe>();
    probe->addChild(inner);
    // Being joined to a parent is not enough; the notifications wait until the tree hangs in the
    // running scene.
    EXPECT_TRUE(probe->calls.empty());
    scene->addChild(probe);
    // With no transition under way, both notifications arrive during addChild itself.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"enter", "finished"}));
    EXPECT_EQ(inner->calls, (std::vector<std::string>{"enter", "finished"}));
    EXPECT_TRUE(inner->isRunning());
    probe->removeFromParent();
    // Removing the outer node reaches the whole subtree below it.
    EXPECT_EQ(inner->calls.back(), "exit");
    EXPECT_FALSE(inner->isRunning());
    auto stray = std::make_shared<Probe>();
    scene->addChild(stray);
    scene->removeAllChildren();
    EXPECT_TRUE(scene->getChildren().empty());
    EXPECT_EQ(stray->calls.back(), "exit");
}

TEST_F(NodeTest, ChildrenOfANodeOutlivingItsParentAreDetached) {
    auto child = Node::create();
    bool fired = false;
    {
        // This is the parent's only owner, so it dies at the closing brace while child lives on
        // through the outer pointer.
        auto parent = Node::create();
        parent->addChild(child);
        child->runAction(act::sequence({act::wait(0.1f), act::call([&] { fired = true; })}));
        child->scheduleOnce([&] { fired = true; }, 0.1f, "t");
    }
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_FALSE(child->hasPendingWork());
    // Both delays are 6 frames, so running 10 in a live scene shows that neither the action nor
    // the timer comes back with the node.
    scene->addChild(child);
    frames(10);
    EXPECT_FALSE(fired);
}

TEST_F(NodeTest, TransformsPlaceTheAnchorAndRoundTrip) {
    auto parent = Node::create();
    parent->setPosition(100.f, 200.f);
    parent->setScale(2.f);
    auto child = Node::create();
    child->setContentSize({40.f, 20.f});
    child->setAnchorPoint({0.5f, 0.5f});
    child->setPosition(10.f, 5.f);
    parent->addChild(child);
    const Vec2 world = child->getWorldPosition();
    // The parent's scale applies to the child's position before the parent's own is added: 100 +
    // 20 = 120 and 200 + 10 = 210.
    EXPECT_FLOAT_EQ(world.x, 100.f + 2.f * 10.f);
    EXPECT_FLOAT_EQ(world.y, 200.f + 2.f * 5.f);
    // The anchor point in local space is the centre of the content box.
    const Vec2 centre = child->convertToWorldSpace({20.f, 10.f});
    EXPECT_FLOAT_EQ(centre.x, world.x);
    EXPECT_FLOAT_EQ(centre.y, world.y);

    child->setRotation(90.f);  // clockwise: local +x points down the screen
    // This point is 10 to the right of the anchor at (20, 10). Turned clockwise and doubled by the
    // parent's scale it lies 20 below it, at (120, 190).
    const Vec2 right = child->convertToWorldSpace({30.f, 10.f});
    EXPECT_NEAR(right.x, world.x, 1e-3f);
    EXPECT_NEAR(right.y, world.y - 2.f * 10.f, 1e-3f);
    // The second point lies outside the content box, since conversion is not limited to it.
    for (Vec2 p : {Vec2{0.f, 0.f}, Vec2{13.f, -4.f}, Vec2{40.f, 20.f}}) {
        const Vec2 back = child->convertToNodeSpace(child->convertToWorldSpace(p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
}

TEST_F(NodeTest, BoundingBoxAppliesScaleAndAnchor) {
    auto n = Node::create();
    n->setContentSize({40.f, 20.f});
    n->setAnchorPoint({0.5f, 0.f});
    n->setScale(2.f, 3.f);
    n->setPosition(100.f, 10.f);
    const Rect box = n->getBoundingBox();
    // The scaled width is 80 and half of it lies left of the anchor, so the box starts at 60. With
    // a vertical anchor of 0 the bottom stays at 10, and the height is 20 x 3 = 60.
    EXPECT_FLOAT_EQ(box.origin.x, 100.f - 40.f);
    EXPECT_FLOAT_EQ(box.origin.y, 10.f);
    EXPECT_FLOAT_EQ(box.size.width, 80.f);
    EXPECT_FLOAT_EQ(box.size.height, 60.f);
}

TEST_F(NodeTest, VisibilityInTreeNeedsEveryAncestor) {
    auto parent = Node::create();
    auto child = Node::create();
    parent->addChild(child);
    EXPECT_TRUE(child->isVisibleInTree());
    parent->setVisible(false);
    // The child itself was never hidden; its parent alone decides this.
    EXPECT_FALSE(child->isVisibleInTree());
}

TEST_F(NodeTest, PicturesAndTextsTakeTheirSizeFromTheProviders) {
    auto sprite = Sprite::create("tile.png");
    EXPECT_EQ(sprite->getContentSize(), (Size{70.f, 88.f}));
    EXPECT_EQ(sprite->getAnchorPoint(), (Vec2{0.5f, 0.5f}));
    auto button = Button::create("btn.png");
    EXPECT_EQ(button->getContentSize(), (Size{70.f, 88.f}));

    class Metrics : public TextMetrics {
    public:
        Size measure(const std::string& utf8, const std::string&, float size) override {
            // Counts bytes, not characters, which is the same for the digits used here: 5 x 10 =
            // 50 wide and 10 x 1.25 = 12.5 high.
            return {static_cast<float>(utf8.size()) * size, size * 1.25f};
        }
    };
    auto label = Label::create("12", "font.ttf", 10.f);
    const float estimated = label->getContentSize().width;
    EXPECT_GT(estimated, 0.f);
    Resources::shared().setTextMetrics(std::make_shared<Metrics>());
    // Changing the text measures it again, now with the provider set after the label was created.
    label->setString("12345");
    EXPECT_EQ(label->getContentSize(), (Size{50.f, 12.5f}));

    // Without a provider the same picture name that gave 70 x 88 above gives an empty size.
    Resources::shared().setImageInfo(nullptr);
    EXPECT_EQ(Sprite::create("tile.png")->getContentSize(), (Size{}));
}

class NodeTimerTest : public CoreTest {
protected:
    // Created with the fixture object and put into the scene by SetUp, so timers armed on it count
    // down as soon as frames run.
    NodePtr node = Node::create();
    void SetUp() override {
        CoreTest::SetUp();
        scene->addChild(node);
    }
};

TEST_F(NodeTimerTest, FiresOnceAfterItsDelay) {
    for (float delay : {0.f, 0.1f, 0.3f, 1.5f}) {
        SCOPED_TRACE(delay);
        std::vector<int> firedIn;
        // The key can be reused in the next round because the timer has fired and is no longer
        // pending by then.
        node->scheduleOnce([&] { firedIn.push_back(frameCount()); }, delay, "t");
        const int armedAt = frameCount();
        // Long enough for the longest delay, 1.5 seconds or 90 frames, and for a second firing of
        // the shorter ones to show.
        frames(120);
        ASSERT_EQ(firedIn.size(), 1u);
        // Fired during the step numbered armedAt + frames-of-delay (at least the next one).
        EXPECT_EQ(firedIn[0] - armedAt + 1, std::max(1L, std::lround(delay * 60)));
        EXPECT_FALSE(node->isScheduled("t"));
    }
}

TEST_F(NodeTimerTest, ArmingAPendingKeyDoesNothing) {
    int first = 0, second = 0;
    node->scheduleOnce([&] { ++first; }, 0.5f, "k");
    frames(15);
    // The key is still waiting, so this call neither replaces the callback nor shortens the delay;
    // it would have fired at frame 21.
    node->scheduleOnce([&] { ++second; }, 0.1f, "k");
    // 15 + 14 is 29 frames, one short of the 30 that half a second takes.
    frames(14);
    EXPECT_EQ(first, 0);
    frames(1);
    EXPECT_EQ(first, 1);
    frames(60);
    // The refused timer is dropped, not queued to run after the first.
    EXPECT_EQ(second, 0);
}

TEST_F(NodeTimerTest, CancelAndRearmFromItsOwnCallback) {
    int cancelled = 0, rearmed = 0;
    node->scheduleOnce([&] { ++cancelled; }, 0.1f, "cancel");
    node->unschedule("cancel");
    // Captures itself by reference, so the variable must outlive the last firing. Arming the same
    // key from inside works because a timer is no longer pending while its callback runs.
    std::function<void()> again = [&] {
        if (++rearmed < 3) node->scheduleOnce(again, 0.1f, "again");
    };
    node->scheduleOnce(again, 0.1f, "again");
    // The firings fall on frames 6, 12 and 18, so after 17 there have been two.
    frames(17);
    EXPECT_EQ(rearmed, 2);
    frames(1);
    EXPECT_EQ(rearmed, 3);
    frames(30);
    EXPECT_EQ(rearmed, 3);
    EXPECT_EQ(cancelled, 0);
}

TEST_F(NodeTimerTest, ATimerArmedFromAnotherCallbackCountsFromThatStep) {
    auto later = Node::create();
    scene->addChild(later);  // walked after `node` in the same step
    int armedIn = 0, firedIn = 0;
    node->scheduleOnce([&] {
        armedIn = frameCount() + 1;
        later->scheduleOnce([&] { firedIn = frameCount() + 1; }, 0.1f, "t");
    }, 0.1f, "arm");
    frames(20);
    EXPECT_EQ(armedIn, 6);
    // later is visited after the arming callback in that same step, yet the step does not count
    // towards its delay: it fires in step 12, not 11.
    EXPECT_EQ(firedIn, armedIn + 6);
}

TEST_F(NodeTimerTest, ACallbackCancellingAnotherDueTimerStopsIt) {
    bool second = false;
    // Both timers are due in step 6. The one armed first runs first, and the other must be checked
    // again before it runs.
    node->scheduleOnce([&] { node->unschedule("b"); }, 0.1f, "a");
    node->scheduleOnce([&] { second = true; }, 0.1f, "b");
    frames(12);
    EXPECT_FALSE(second);
}

TEST_F(NodeTimerTest, TimersOfRemovedNodesNeverFire) {
    auto child = Node::create();
    node->addChild(child);
    bool fired = false;
    child->scheduleOnce([&] { fired = true; }, 0.1f, "t");
    // The timer sits on the child, but removing its parent clears it too, and adding the branch
    // back does not restore it.
    node->removeFromParent();
    EXPECT_FALSE(child->isScheduled("t"));
    scene->addChild(node);
    frames(30);
    EXPECT_FALSE(fired);
}

TEST_F(NodeTimerTest, PausedWhileTheSceneIsCovered) {
    int firedIn = -1;
    node->scheduleOnce([&] { firedIn = frameCount() + 1; }, 0.5f, "t");
    frames(10);
    Director::shared().pushScene(Scene::create());
    // Far more than the 20 frames the timer still has to go, so it would fire here if covered
    // scenes kept counting.
    frames(100);
    EXPECT_EQ(firedIn, -1);
    Director::shared().popScene();
    // The remaining 20 frames are counted from the pop, which puts the firing in step 130.
    frames(30);
    // 10 frames before the push, none while covered; the pop happens at the start of frame 111.
    EXPECT_EQ(firedIn, 110 + 30 - 10);
}

}  // namespace

// The frame walks only visit subtrees with timers or actions: whatever is added, moved, finished
// or removed, the work below a node is still found and runs.
TEST_F(NodeTimerTest, WorkDeepInTheTreeIsFoundAfterEveryKindOfChange) {
    auto branch = Node::create();
    auto twig = Node::create();
    auto leaf = Node::create();
    twig->addChild(leaf);
    leaf->runAction(act::moveBy(0.1f, {10.f, 0.f}));  // started before the branch is in the tree
    branch->addChild(twig);
    scene->addChild(branch);
    EXPECT_TRUE(scene->hasPendingWork());
    // The next event is the end of the move, 0.1 seconds away, while the next change is due at
    // once because a moving node looks different every frame.
    EXPECT_NEAR(scene->timeToNextEvent(), 0.1, 1e-9);
    EXPECT_EQ(scene->timeToNextChange(), 0.0);

    frames(12);  // the move ends
    EXPECT_FLOAT_EQ(leaf->getPositionX(), 10.f);
    EXPECT_FALSE(scene->hasPendingWork());
    // With nothing pending the answer is a very large number, so callers can take the smallest
    // value without a special case.
    EXPECT_GT(scene->timeToNextChange(), 1e6);

    int fired = 0;
    leaf->scheduleOnce([&] { ++fired; }, 0.5f, "later");
    EXPECT_NEAR(scene->timeToNextChange(), 0.5, 1e-9);
    leaf->removeFromParent();  // its timer goes with it
    EXPECT_FALSE(scene->hasPendingWork());
    twig->addChild(leaf);
    leaf->scheduleOnce([&] { ++fired; }, 0.5f, "again");
    // Kept in a variable because stopAction below needs the same action object.
    auto waiting = act::wait(1.f);
    twig->runAction(waiting);
    // Waiting changes nothing on screen, so the wait counts by its end, 1 second away, and the
    // timer at 0.5 is nearer.
    EXPECT_NEAR(scene->timeToNextChange(), 0.5, 1e-9);
    frames(36);
    // 36 frames are 0.6 seconds: "again" has fired, "later" was lost with the removal, and 0.4
    // seconds of the wait remain.
    EXPECT_EQ(fired, 1);
    EXPECT_NEAR(scene->timeToNextChange(), 0.4, 1e-6);
    twig->stopAction(waiting);
    EXPECT_FALSE(scene->hasPendingWork());

    // Removing a busy node takes its work out of its old branch; work started under its new
    // parent is found there.
    auto other = Node::create();
    scene->addChild(other);
    leaf->runAction(act::repeatForever(act::rotateBy(1.f, 90.f)));
    twig->removeChild(leaf);
    EXPECT_FALSE(branch->hasPendingWork());
    other->addChild(leaf);
    // Removal dropped the first rotation, so it has to be started again under the new parent.
    leaf->runAction(act::repeatForever(act::rotateBy(1.f, 90.f)));
    leaf->scheduleOnce([&] { ++fired; }, 0.25f, "moved");
    EXPECT_TRUE(other->hasPendingWork());
    // The timer is due after 15 frames, so 18 are enough for it to raise the count to 2.
    frames(18);
    EXPECT_EQ(fired, 2);
    EXPECT_GT(leaf->getRotation(), 0.f);
    other->removeAllChildren();
    EXPECT_FALSE(scene->hasPendingWork());
}

// A loop that never ends is stepped by a window 20 times a second, unless something else moving
// needs every frame; what it waits for inside is still reported in full. The headless clock still
// reaches every event.
TEST_F(NodeTimerTest, AnEndlessLoopNeedsAStepOnlyAtTheLoopRate) {
    auto pulse = Node::create();
    scene->addChild(pulse);
    pulse->runAction(act::repeatForever(
        act::sequence({act::scaleBy(1.f, 0.8f), act::scaleBy(1.f, 0.8f)->reverse()})));
    EXPECT_DOUBLE_EQ(scene->timeToNextChange(), act::kLoopStep);
    // The event is the end of the first scaling, one second away, however often the loop is
    // stepped until then.
    EXPECT_EQ(scene->timeToNextEvent(), 1.0);

    auto blink = Node::create();
    scene->addChild(blink);
    blink->runAction(act::repeatForever(act::sequence({act::wait(2.f), act::fadeOut(0.5f)})));
    // The blinking loop is in its 2 second wait and needs no steps yet, so the pulse sets the
    // smaller value.
    EXPECT_DOUBLE_EQ(scene->timeToNextChange(), act::kLoopStep);
    pulse->stopAllActions();
    // With the pulse gone, only the end of the wait is left to report.
    EXPECT_NEAR(scene->timeToNextChange(), 2.0, 1e-9);

    auto mover = Node::create();
    scene->addChild(mover);
    mover->runAction(act::moveBy(1.f, {10.f, 0.f}));
    // A move that ends needs every frame, and its 0 wins over any loop.
    EXPECT_EQ(scene->timeToNextChange(), 0.0);
}
