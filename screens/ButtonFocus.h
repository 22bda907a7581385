// Keyboard focus over the buttons of the running screen that a finger could press: enabled,
// visible, with a click handler, and reached by a touch at their centre (so a dialog's shade or a
// touch shield leaves only what lies above it). The first key shows the focus; arrows then move it
// to the nearest such button in their direction, and Space or Enter press it as a finger would,
// through the touch dispatch, under the same guards as a touch.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Button.h"
#include "engine/core/Key.h"
#include "screens/FocusMark.h"

class ButtonFocus {
public:
    // Arrows, Space and Enter; other keys are left to the caller (false). `preferred` are the
    // buttons to take, the first one a finger could press, when the focus has none to keep.
    bool handleKey(const engine::KeyEvent& key, const std::vector<engine::NodePtr>& preferred);
    // Takes the focus off the screen while a finger or the mouse is in use; the next key brings it
    // back where it was.
    void hide();
    // The button the focus is shown on, or null.
    engine::ButtonPtr shownOn() const;

    // The keys the focus and the board cursor take: arrows move them, Space and Enter press.
    static bool isArrow(engine::Key key);
    static bool isPress(engine::Key key);
    // A finger's tap at a point (design coordinates), or at a node's centre, through the touch
    // dispatch.
    static void pressAt(const engine::Vec2& point);
    static void press(const engine::Node& node);
    // A screen's key listener: its keys go to onKey; a finger or the mouse on the screen (not a
    // key's own tap) calls hideFocus.
    static engine::KeyListenerPtr screenListener(std::function<bool(const engine::KeyEvent&)> onKey,
                                                 std::function<void()> hideFocus);

private:
    // The buttons a finger could press now, in drawing order.
    static std::vector<engine::ButtonPtr> reachable();
    // The focused button if it is still reachable, else the first preferred one, else the one
    // nearest the centre of the visible area.
    engine::ButtonPtr current(const std::vector<engine::ButtonPtr>& buttons,
                              const std::vector<engine::NodePtr>& preferred) const;
    void showOn(const engine::ButtonPtr& button);
    // After a press: the focus stays if its button can still be pressed, or moves to one that now
    // stands in its place (a switch showing its other state), else it is taken off the screen.
    void keepAfterPress(const engine::Vec2& where);

    std::weak_ptr<engine::Button> focused_;
    FocusMarkPtr mark_;
};
