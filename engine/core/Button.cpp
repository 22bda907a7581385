// Buttons: press tracking over a touch, and the click call-back.
#include "engine/core/Button.h"

#include "engine/core/Resources.h"

namespace engine {

// Builds buttons sized to their normal picture and turns a touch into a click. A touch that passes
// touchBegan() sets the pressed state, moves update it by a box test, and touchEnded() clicks only
// if the button is still enabled and visible.
ButtonPtr Button::create(const std::string& normal, const std::string& pressed,
                         const std::string& disabled) {
    auto b = std::make_shared<Button>();
    b->setAnchorPoint({0.5f, 0.5f});
    b->normal_ = normal;
    b->pressedFile_ = pressed;
    b->disabled_ = disabled;
    if (!normal.empty()) b->setContentSize(Resources::shared().imageSize(normal));
    Resources::shared().pictureWanted(normal);
    return b;
}

const std::string& Button::currentFile() const {
    if (!enabled_ && !disabled_.empty()) return disabled_;
    if (pressed_ && !pressedFile_.empty()) return pressedFile_;
    return normal_;
}

void Button::click() {
    auto keep = weak_from_this().lock();  // the handler may remove this button
    // A copy, so the handler may replace the listener while it runs.
    auto fn = onClick_;
    if (fn) fn();
}

bool Button::hit(const Vec2& world) const {
    const Vec2 p = convertToNodeSpace(world);
    const Size& s = getContentSize();
    return p.x >= 0.f && p.y >= 0.f && p.x <= s.width && p.y <= s.height;
}

bool Button::touchBegan(const Vec2& world) {
    if (!enabled_ || !isVisibleInTree() || !hit(world)) return false;
    pressed_ = true;
    return true;
}

void Button::touchMoved(const Vec2& world) { pressed_ = hit(world); }

void Button::touchEnded(const Vec2& world) {
    const bool inside = hit(world);
    // Cleared before click(), so the handler already sees the button released.
    pressed_ = false;
    if (inside && enabled_ && isVisibleInTree()) click();
}

void Button::touchCancelled() { pressed_ = false; }

}  // namespace engine
