// Keys: listeners topmost first, invisible ones skipped, none during a transition; touches told to
// key listeners; the button a touch would press.
#include "core_test_helpers.h"
#include "engine/core/Button.h"
#include "engine/core/Node.h"

using namespace engine;
using enginetest::CoreTest;

namespace {

// Sends keys and touches through the shared Director and checks who hears them and in what order.
// Listening nodes append a line to heard, so the order of its lines is the order in which the
// listeners were called. The last test asks buttonAt instead, while a second button and then a
// shield are laid over the same point.
class KeyTest : public CoreTest {
protected:
    std::vector<std::string> heard;
    // A node whose key listener notes keys and touches under its name.
    NodePtr listening(const std::string& name, bool takes) {
        auto n = Node::create();
        auto l = std::make_shared<KeyListener>();
        l->onKey = [this, name, takes](const KeyEvent& k) {
            // A letter is noted as itself, as in "high d"; any other key ends in " key".
            heard.push_back(name + (k.key == Key::Letter ? std::string(" ") + k.letter : " key"));
            return takes;
        };
        l->onTouch = [this, name] { heard.push_back(name + " touch"); };
        n->setKeyListener(l);
        return n;
    }
    using Heard = std::vector<std::string>;
};

TEST_F(KeyTest, TheListenerDrawnOnTopHearsFirstAndOneThatTakesTheKeyEndsIt) {
    auto low = listening("low", false);
    auto high = listening("high", true);
    auto hidden = listening("hidden", true);
    auto beneath = listening("beneath", false);
    scene->addChild(high, 5);
    scene->addChild(low);
    // Depth 9 would put this node ahead of high, so only its being hidden keeps it out of the
    // results.
    scene->addChild(hidden, 9);
    hidden->setVisible(false);
    // Depth -1 places beneath behind its own parent, which is why low is heard before it.
    low->addChild(beneath, -1);
    EXPECT_TRUE(Director::shared().keyPressed({Key::Letter, 'd'}));
    EXPECT_EQ(heard, (Heard{"high d"}));

    heard.clear();
    high->removeFromParent();
    // False means that nobody took the key, although both remaining listeners were asked.
    EXPECT_FALSE(Director::shared().keyPressed({Key::Right}));
    EXPECT_EQ(heard, (Heard{"low key", "beneath key"}));
}

TEST_F(KeyTest, TouchesAreToldToKeyListenersAndKeysWaitOutATransition) {
    scene->addChild(listening("menu", true));
    Director::shared().touchBegan(0, {10.f, 10.f});
    Director::shared().touchEnded(0, {10.f, 10.f});
    // A press and its release together are told once.
    EXPECT_EQ(heard, (Heard{"menu touch"}));

    heard.clear();
    auto next = Scene::create();
    next->addChild(listening("next", true));
    // The fade lasts 12 frames at 60 a second: the first Enter falls inside it, the second comes
    // after 13 frames.
    Director::shared().replaceScene(next, Transition::crossFade(0.2f));
    frames(1);
    EXPECT_FALSE(Director::shared().keyPressed({Key::Enter}));
    frames(12);
    EXPECT_TRUE(Director::shared().keyPressed({Key::Enter}));
    EXPECT_EQ(heard, (Heard{"next key"}));
}

TEST_F(KeyTest, ButtonAtIsTheButtonATouchThereWouldPress) {
    Director& d = Director::shared();
    auto under = Button::create("b.png");  // 70 x 88, centred on its position
    under->setPosition(100.f, 100.f);
    under->addClickEventListener([] {});
    scene->addChild(under);
    EXPECT_EQ(d.buttonAt({100.f, 100.f}), under.get());
    EXPECT_EQ(d.buttonAt({300.f, 300.f}), nullptr);

    auto over = Button::create("b.png");
    // Spans x 85 to 155, so it also covers x 100, which under covers with 65 to 135.
    over->setPosition(120.f, 100.f);
    scene->addChild(over);
    EXPECT_EQ(d.buttonAt({100.f, 100.f}), over.get()) << "the one drawn on top takes it";
    over->setEnabled(false);
    EXPECT_EQ(d.buttonAt({100.f, 100.f}), under.get()) << "a disabled button takes no touch";

    auto shield = Node::create();
    shield->setContentSize({750.f, 1334.f});
    auto swallowing = std::make_shared<TouchListener>();
    swallowing->swallow = true;
    swallowing->onBegan = [](const Touch&) { return true; };
    shield->setTouchListener(swallowing);
    scene->addChild(shield);
    EXPECT_EQ(d.buttonAt({100.f, 100.f}), nullptr) << "a swallowing listener over it comes first";
    // The node shares this listener object, so the change counts without setting it again.
    swallowing->swallow = false;
    EXPECT_EQ(d.buttonAt({100.f, 100.f}), under.get());
}

}  // namespace
