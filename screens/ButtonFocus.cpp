// Button focus: which buttons a finger could press, moving between them by direction, pressing.
#include "screens/ButtonFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Director.h"

namespace {

// A key's tap is its own touch, apart from a finger or the mouse (touch 0).
constexpr int KEY_TOUCH_ID = 101;
// A button in another's place after a press stands this close to its centre.
constexpr float SAME_PLACE = 1.f;
// True while a key's tap is dispatched: the touches it makes are the keyboard's own.
bool g_pressing = false;

engine::Vec2 centreOf(const engine::Node& node) {
    const engine::Size& s = node.getContentSize();
    return node.convertToWorldSpace({s.width / 2, s.height / 2});
}

// Parents come before their children, which gives the drawing order that reachable() keeps. An
// invisible node cuts off its whole subtree.
void collectButtons(const engine::NodePtr& node, std::vector<engine::ButtonPtr>& out) {
    if (!node->isVisible()) return;
    if (auto button = std::dynamic_pointer_cast<engine::Button>(node)) out.push_back(button);
    for (const auto& child : node->getChildren()) collectButtons(child, out);
}

// Null counts as not contained, so callers can pass an expired lock() or a failed cast directly.
bool contains(const std::vector<engine::ButtonPtr>& buttons, const engine::ButtonPtr& b) {
    return b && std::find(buttons.begin(), buttons.end(), b) != buttons.end();
}

engine::Vec2 direction(engine::Key key) {
    switch (key) {
        case engine::Key::Left:
            return {-1.f, 0.f};
        case engine::Key::Right:
            return {1.f, 0.f};
        case engine::Key::Up:
            return {0.f, 1.f};
        case engine::Key::Down:
            return {0.f, -1.f};
        default:
            return {0.f, 0.f};
    }
}

// The nearest button in the direction: within a cone around it, counting a step aside twice as
// much as a step ahead.
engine::ButtonPtr neighbour(const std::vector<engine::ButtonPtr>& buttons,
                            const engine::ButtonPtr& from, engine::Vec2 d) {
    const engine::Vec2 origin = centreOf(*from);
    engine::ButtonPtr best;
    float bestCost = std::numeric_limits<float>::max();
    for (const auto& b : buttons) {
        if (b == from) continue;
        const engine::Vec2 v = centreOf(*b) - origin;
        // As d is a unit vector, the dot product is the distance along the arrow and the size of
        // the cross product is the distance to its side.
        const float ahead = v.x * d.x + v.y * d.y;
        const float aside = std::fabs(v.x * d.y - v.y * d.x);
        // For Right, a button offset by (100, 50) has ahead 100 and aside 50 and costs 200; one at
        // (30, 80) is outside the cone, since 80 is more than 60. The first test also drops
        // buttons level with or behind the origin.
        if (ahead < SAME_PLACE || aside > 2.f * ahead) continue;
        // Between two equally near, the one drawn first: floating point must not choose.
        const float cost = ahead + 2.f * aside;
        // A later button must be cheaper by more than SAME_PLACE to take over: after a cost of
        // 200, one of 199.5 changes nothing.
        if (cost < bestCost - SAME_PLACE) bestCost = cost, best = b;
    }
    return best;
}

}  // namespace

bool ButtonFocus::isArrow(engine::Key key) {
    return key == engine::Key::Left || key == engine::Key::Right || key == engine::Key::Up ||
           key == engine::Key::Down;
}

bool ButtonFocus::isPress(engine::Key key) {
    return key == engine::Key::Space || key == engine::Key::Enter;
}

// Began and ended at one point make a tap. The flag is up across both calls, so the onTouch made
// by screenListener can tell this tap from a finger's and leave the focus shown.
void ButtonFocus::pressAt(const engine::Vec2& point) {
    auto& director = engine::Director::shared();
    g_pressing = true;
    director.touchBegan(KEY_TOUCH_ID, point);
    director.touchEnded(KEY_TOUCH_ID, point);
    g_pressing = false;
}

void ButtonFocus::press(const engine::Node& node) { pressAt(centreOf(node)); }

engine::KeyListenerPtr ButtonFocus::screenListener(
    std::function<bool(const engine::KeyEvent&)> onKey, std::function<void()> hideFocus) {
    // The listener keeps both callbacks, so whatever they refer to must live as long as it can
    // still be called.
    auto listener = std::make_shared<engine::KeyListener>();
    listener->onKey = std::move(onKey);
    listener->onTouch = [hide = std::move(hideFocus)] {
        if (!g_pressing) hide();
    };
    return listener;
}

std::vector<engine::ButtonPtr> ButtonFocus::reachable() {
    std::vector<engine::ButtonPtr> all, out;
    const auto& director = engine::Director::shared();
    if (auto scene = director.getRunningScene()) collectButtons(scene, all);
    for (const auto& b : all) {
        // The hit test compares identity: where something else is on top at the centre, buttonAt
        // does not give this button and it is left out.
        if (b->isEnabled() && b->hasClickListener() && b->isVisibleInTree() &&
            director.buttonAt(centreOf(*b)) == b.get())
            out.push_back(b);
    }
    return out;
}

engine::ButtonPtr ButtonFocus::current(const std::vector<engine::ButtonPtr>& buttons,
                                       const std::vector<engine::NodePtr>& preferred) const {
    // The reference is weak, so a focused button destroyed with its screen simply fails this test
    // and the choice falls through to the preferred ones.
    if (auto focused = focused_.lock(); contains(buttons, focused)) return focused;
    for (const auto& node : preferred)
        if (auto b = std::dynamic_pointer_cast<engine::Button>(node); contains(buttons, b))
            return b;
    const engine::Size visible = engine::Director::shared().getVisibleSize();
    const engine::Vec2 middle{visible.width / 2, visible.height / 2};
    engine::ButtonPtr nearest;
    float best = std::numeric_limits<float>::max();
    for (const auto& b : buttons) {
        const engine::Vec2 v = centreOf(*b) - middle;
        const float d = v.x * v.x + v.y * v.y;
        // Squared distances are enough for comparing, and a tie keeps the button drawn first. With
        // no buttons at all the result stays null.
        if (d < best) best = d, nearest = b;
    }
    return nearest;
}

// The reachable buttons are gathered afresh for each key, since the screen may have changed in
// between. Arrows and press keys count as handled even when there is no button to act on.
bool ButtonFocus::handleKey(const engine::KeyEvent& key,
                            const std::vector<engine::NodePtr>& preferred) {
    const bool arrow = isArrow(key.key);
    if (!arrow && !isPress(key.key)) return false;
    const auto buttons = reachable();
    engine::ButtonPtr button = current(buttons, preferred);
    if (!button) return true;
    // These differ when the mark is hidden, or when the button it stood on can no longer be
    // reached and current() chose another.
    if (shownOn() != button) {
        // The first key (or the first since a dialog opened or closed) only shows the focus.
        if (!key.repeat) showOn(button);
        return true;
    }
    if (arrow) {
        // With no neighbour that way the focus stays where it is.
        if (auto next = neighbour(buttons, button, direction(key.key))) button = next;
        showOn(button);
        return true;
    }
    if (key.repeat) return true;  // a held key presses once
    showOn(button);
    // The centre is taken before the tap because the click may move or remove the button;
    // keepAfterPress() then searches at the old place.
    const engine::Vec2 where = centreOf(*button);
    pressAt(where);
    keepAfterPress(where);
    return true;
}

void ButtonFocus::showOn(const engine::ButtonPtr& button) {
    focused_ = button;
    if (!mark_) mark_ = FocusMark::create();
    // A single mark is shared by all buttons. It hangs on the focused one as a child, so it has to
    // leave its former parent first.
    if (mark_->getParent() != button.get()) {
        mark_->removeFromParent();
        button->addChild(mark_);
    }
    mark_->setVisible(true);
    mark_->surround(button->getContentSize());
}

void ButtonFocus::keepAfterPress(const engine::Vec2& where) {
    // Gathered again, because the press may have opened a dialog or swapped buttons. After a press
    // at (300, 200), a button now centred at (300.5, 200) takes the focus, while one at (302, 200)
    // does not.
    const auto buttons = reachable();
    if (contains(buttons, focused_.lock())) return;
    for (const auto& b : buttons) {
        const engine::Vec2 v = centreOf(*b) - where;
        if (std::fabs(v.x) < SAME_PLACE && std::fabs(v.y) < SAME_PLACE) {
            showOn(b);
            return;
        }
    }
    hide();
}

// focused_ is kept on purpose: current() returns the same button for the next key if it can still
// be reached.
void ButtonFocus::hide() {
    if (mark_) mark_->setVisible(false);
}

// Having a remembered button is not enough: the mark must also be visible and attached to that
// very button.
engine::ButtonPtr ButtonFocus::shownOn() const {
    auto focused = focused_.lock();
    if (!focused || !mark_ || !mark_->isVisible() || mark_->getParent() != focused.get())
        return nullptr;
    return focused;
}
