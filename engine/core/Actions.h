// Timed actions on nodes: waits, moves, scales, fades, blinks, rotations, call-backs, their
// combinations and easings.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Node;
class Action;
using ActionPtr = std::shared_ptr<Action>;

// An action runs once on one node. Time is consumed exactly: step() returns the time left over
// when the action finished within this step, so a sequence hands the rest of a frame to its next
// action and a call-back fires in the frame in which the time before it has elapsed.
class Action : public std::enable_shared_from_this<Action> {
public:
    virtual ~Action() = default;
    // Called once when the action starts on a target (again for each loop of a repeat).
    virtual void start(Node* target);
    // Advances by dt seconds; returns the unused remainder once done, or a negative value while
    // still running.
    virtual double step(double dt) = 0;
    virtual bool isDone() const = 0;
    // Time until the next discrete event (end or call-back) of this action.
    virtual double timeToNextEvent() const = 0;
    // Time until this action next changes its target (0: it changes it at every step, as moves,
    // fades and the like do); a frame loop need not step before then.
    virtual double timeToNextChange() const { return 0.0; }
    // A fresh action doing the reverse (move by and scale by, sequences of them).
    virtual ActionPtr reverse() const;
    Node* target() const { return target_; }
    // Marks the action stopped: it fires nothing more, even in the middle of its own step.
    virtual void stop() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

protected:
    Node* target_ = nullptr;
    bool stopped_ = false;
};

// Seconds as the decimal the float was written as (0.3f becomes 0.3), so that durations given as
// floats are reached exactly by a clock that adds steps in double precision.
double exactSeconds(float seconds);

// Easing curves on [0, 1].
namespace ease {
float quarticIn(float t);
float quarticOut(float t);
float rateOut(float t, float rate);  // t^(1/rate)
float bounceOut(float t);
}  // namespace ease

// Factories. Durations are in seconds.
namespace act {
ActionPtr wait(float seconds);
ActionPtr moveTo(float seconds, const Vec2& to);
ActionPtr moveBy(float seconds, const Vec2& delta);
ActionPtr scaleTo(float seconds, float s);
ActionPtr scaleTo(float seconds, float sx, float sy);
ActionPtr scaleBy(float seconds, float s);
ActionPtr fadeOut(float seconds);
ActionPtr fadeTo(float seconds, uint8_t opacity);
// Toggles visibility `times` times over the duration; restores the original visibility at the end.
ActionPtr blink(float seconds, int times);
ActionPtr rotateBy(float seconds, float degrees);
ActionPtr show();
ActionPtr hide();
ActionPtr removeSelf();
ActionPtr call(std::function<void()> fn);
ActionPtr sequence(std::vector<ActionPtr> actions);
ActionPtr spawn(std::vector<ActionPtr> actions);
// A loop that never ends is an idle effect (a pulse): a window loop steps it 20 times a second (its
// timeToNextChange is never below kLoopStep), which moves its pixels as often as a 2 s scale pulse
// shows; anything else that moves still gets every frame.
constexpr double kLoopStep = 1.0 / 20.0;
ActionPtr repeatForever(ActionPtr action);
ActionPtr easeQuarticIn(ActionPtr action);
ActionPtr easeQuarticOut(ActionPtr action);
// The engine's "rate ease-out": progress t^(1/rate).
ActionPtr easeOut(ActionPtr action, float rate);
ActionPtr easeBounceOut(ActionPtr action);
}  // namespace act

}  // namespace engine
