// A pressable picture: normal, pressed and disabled pictures, an enabled flag and a click call-back.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Touch.h"

namespace engine {

class Button;
using ButtonPtr = std::shared_ptr<Button>;

// A button takes a touch that begins inside its box while it is visible in the tree and enabled,
// swallows it, shows the pressed picture while the finger stays inside, and clicks when the touch
// ends inside. A disabled button takes no touch.
class Button : public Node {
public:
    static ButtonPtr create(const std::string& normal, const std::string& pressed = "",
                            const std::string& disabled = "");
    const char* kind() const override { return "button"; }

    void addClickEventListener(std::function<void()> fn) { onClick_ = std::move(fn); }
    bool hasClickListener() const { return static_cast<bool>(onClick_); }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    // Dimmed drawing (grey) without changing the enabled flag.
    void setBright(bool b) { bright_ = b; }
    bool isBright() const { return bright_; }
    bool isPressed() const { return pressed_; }

    const std::string& normalFile() const { return normal_; }
    const std::string& pressedFile() const { return pressedFile_; }
    const std::string& disabledFile() const { return disabled_; }
    // The picture to draw in the current state.
    const std::string& currentFile() const;

    // Calls the click handler directly, as a completed press would (used by scripts).
    void click();

    // Touch handling, called by the director's touch dispatch.
    bool touchBegan(const Vec2& world);
    void touchMoved(const Vec2& world);
    void touchEnded(const Vec2& world);
    void touchCancelled();

private:
    bool hit(const Vec2& world) const;
    std::string normal_, pressedFile_, disabled_;
    std::function<void()> onClick_;
    bool enabled_ = true;
    bool bright_ = true;
    bool pressed_ = false;
};

}  // namespace engine
