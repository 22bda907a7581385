// Timed actions: interval actions driven by progress, instant actions, and their combinations.
#include "engine/core/Actions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {

// Changes a node over time by moving, scaling, fading, blinking or turning it, and combines such
// actions. An action is started on a node, which rewinds it, and is then stepped with the time
// that has passed. A step returns a negative number while the action still runs and otherwise the
// time it did not use, which a sequence hands to its next action and a repeat to its next round.
// Timed actions turn elapsed time into progress from 0 to 1 and apply it in update(), so an easing
// can drive another action at a curved progress. The combinations test stopped_ after stepping a
// child, because a call-back may stop the very action being stepped.
constexpr double kTimeEpsilon = 1e-9;
// Negative so that it can't be mistaken for left-over time, which is 0 or more; the combinations
// test for r < 0.
constexpr double kRunning = -1.0;

// Returns b itself at the end, since a + (b - a) can miss b by a rounding error.
float lerp(float a, float b, float t) { return t >= 1.f ? b : a + (b - a) * t; }

// An action of fixed duration whose effect is a function of its progress t in [0, 1].
class IntervalAction : public Action {
public:
    // Negative durations become 0, and such an action ends in its first step.
    explicit IntervalAction(float seconds) : duration_(std::max(0.0, exactSeconds(seconds))) {}
    void start(Node* target) override {
        Action::start(target);
        elapsed_ = 0.0;
        done_ = false;
    }
    // With a duration of 0.5 and 0.4 elapsed, a step of 0.3 applies update(1) and returns the
    // unused 0.2. Once done, the whole dt is handed back; stopped before the end, it reports that
    // it is running and changes nothing.
    double step(double dt) override {
        if (done_ || stopped_) return done_ ? dt : kRunning;
        elapsed_ += dt;
        // Added-up frame times can fall a hair short of the duration; the tolerance ends the
        // action now rather than one step later. A zero duration also ends here, before the
        // division below.
        if (elapsed_ >= duration_ - kTimeEpsilon) {
            done_ = true;
            update(1.f);
            // Ending within the tolerance makes the difference slightly negative, which would read
            // as still running.
            return std::max(0.0, elapsed_ - duration_);
        }
        update(static_cast<float>(elapsed_ / duration_));
        return kRunning;
    }
    bool isDone() const override { return done_; }
    double timeToNextEvent() const override { return done_ ? 0.0 : std::max(0.0, duration_ - elapsed_); }
    double duration() const { return duration_; }
    float seconds() const { return static_cast<float>(duration_); }
    // Applies the effect at progress t; t is exactly 1 at the end.
    virtual void update(float t) = 0;

protected:
    // Not const, because Ease replaces it after construction.
    double duration_;
    double elapsed_ = 0.0;
    bool done_ = false;
};

class Wait : public IntervalAction {
public:
    using IntervalAction::IntervalAction;
    void update(float) override {}
    // A wait alters nothing until it ends, so its next change is its end.
    double timeToNextChange() const override { return timeToNextEvent(); }
    ActionPtr reverse() const override { return act::wait(seconds()); }
};

class MoveTo : public IntervalAction {
public:
    MoveTo(float s, const Vec2& to) : IntervalAction(s), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        // Read at the start and not at construction, so the move sets out from wherever the node
        // is when its turn comes.
        from_ = target->getPosition();
    }
    void update(float t) override {
        target_->setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
    }

private:
    Vec2 from_, to_;
};

// Sets the position from the starting point plus a share of delta, so rounding doesn't add up over
// the steps, but a position set by others meanwhile is overwritten. Under a repeat each round sets
// out from where the node then stands.
class MoveBy : public IntervalAction {
public:
    MoveBy(float s, const Vec2& delta) : IntervalAction(s), delta_(delta) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->getPosition();
    }
    void update(float t) override {
        target_->setPosition(from_.x + delta_.x * t, from_.y + delta_.y * t);
    }
    ActionPtr reverse() const override { return act::moveBy(seconds(), delta_ * -1.f); }

private:
    Vec2 from_, delta_;
};

// Scales towards fixed end values; ScaleBy fixes them relative to the start in start().
class ScaleTo : public IntervalAction {
public:
    ScaleTo(float s, float sx, float sy) : IntervalAction(s), toX_(sx), toY_(sy) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        fromX_ = target->getScaleX();
        fromY_ = target->getScaleY();
        // The end values are kept apart from toX_ and toY_ so that ScaleBy can replace them at
        // each start without losing the given ones.
        endX_ = toX_;
        endY_ = toY_;
    }
    void update(float t) override {
        target_->setScale(lerp(fromX_, endX_, t), lerp(fromY_, endY_, t));
    }

protected:
    float toX_, toY_;
    float fromX_ = 1.f, fromY_ = 1.f, endX_ = 1.f, endY_ = 1.f;
};

class ScaleBy : public ScaleTo {
public:
    ScaleBy(float s, float factor) : ScaleTo(s, factor, factor), factor_(factor) {}
    void start(Node* target) override {
        ScaleTo::start(target);
        // Has to follow ScaleTo::start, which reads the current scale and sets the ends to the
        // bare factor. From a scale of 1.5, a factor of 2 ends at 3.
        endX_ = fromX_ * factor_;
        endY_ = fromY_ * factor_;
    }
    ActionPtr reverse() const override {
        // The reverse scales by 1 / factor, which does not exist for 0.
        if (factor_ == 0.f) {
            logWarning("scaleBy(0) has no reverse");
            return nullptr;
        }
        return act::scaleBy(seconds(), 1.f / factor_);
    }

private:
    float factor_;
};

class FadeTo : public IntervalAction {
public:
    FadeTo(float s, uint8_t to) : IntervalAction(s), to_(to) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->getOpacity();
    }
    void update(float t) override {
        const float v = lerp(from_, to_, t);
        // Rounds to the nearest step, so halfway from 255 to 0 (127.5) gives 128, and keeps the
        // value within a byte before the cast.
        target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
    }

private:
    uint8_t to_;
    uint8_t from_ = 255;
};

class Blink : public IntervalAction {
public:
    // At least one blink, as update() divides by the count.
    Blink(float s, int times) : IntervalAction(s), times_(std::max(1, times)) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        original_ = target->isVisible();
    }
    // Splits the progress into times_ slices, hidden in the first half of each and visible in the
    // second. With 2 blinks a slice is 0.5 long: t = 0.2 is hidden, t = 0.3 is visible. The end
    // brings back the visibility found at the start.
    void update(float t) override {
        if (t >= 1.f) {
            target_->setVisible(original_);
            return;
        }
        const float slice = 1.f / static_cast<float>(times_);
        target_->setVisible(std::fmod(t, slice) > slice / 2.f);
    }
    void stop() override {
        // A blink cut short must not leave the node hidden. One that has finished or was stopped
        // before has already restored it, and one without a target has nothing to restore.
        if (target_ && !done_ && !stopped_) target_->setVisible(original_);
        IntervalAction::stop();
    }

private:
    int times_;
    bool original_ = true;
};

class RotateBy : public IntervalAction {
public:
    RotateBy(float s, float degrees) : IntervalAction(s), degrees_(degrees) {}
    void start(Node* target) override {
        IntervalAction::start(target);
        from_ = target->getRotation();
    }
    void update(float t) override { target_->setRotation(from_ + degrees_ * t); }
    ActionPtr reverse() const override { return act::rotateBy(seconds(), -degrees_); }

private:
    float degrees_;
    float from_ = 0.f;
};

// Happens once, in the step in which it is reached, consuming no time.
class InstantAction : public Action {
public:
    void start(Node* target) override {
        Action::start(target);
        done_ = false;
    }
    double step(double dt) override {
        if (!done_ && !stopped_) {
            // Set before fire(), which may run any code, so that a step made from inside it can't
            // fire the action again.
            done_ = true;
            fire();
        }
        // Hands back all of dt, so a sequence goes on to its next action within the same step.
        return done_ ? dt : kRunning;
    }
    bool isDone() const override { return done_; }
    double timeToNextEvent() const override { return 0.0; }
    virtual void fire() = 0;

protected:
    bool done_ = false;
};

class Show : public InstantAction {
public:
    void fire() override { target_->setVisible(true); }
    ActionPtr reverse() const override { return act::hide(); }
};

class Hide : public InstantAction {
public:
    void fire() override { target_->setVisible(false); }
    ActionPtr reverse() const override { return act::show(); }
};

class RemoveSelf : public InstantAction {
public:
    void fire() override { target_->removeFromParent(); }
};

class Call : public InstantAction {
public:
    explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}
    void fire() override {
        auto keep = shared_from_this();  // the call-back may drop the last owner of this action
        if (fn_) fn_();
    }

private:
    std::function<void()> fn_;
};

// Drops null entries and keeps the order of the rest, so the combinations can use their children
// unchecked. Nulls do occur: reverse(), repeatForever() and the easings can return one.
std::vector<ActionPtr> withoutNulls(std::vector<ActionPtr> actions) {
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return actions;
}

// Runs its actions one after another; the time left when one ends goes to the next at once.
class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> actions) : actions_(withoutNulls(std::move(actions))) {}
    void start(Node* target) override {
        Action::start(target);
        index_ = 0;
        // Starts the first action alone; the others start when reached, so they read the node's
        // state as their predecessors left it.
        if (!actions_.empty()) actions_[0]->start(target);
    }
    // For a wait of 0.2 followed by a move of 1 second, a step of 0.5 ends the wait with 0.3 left,
    // starts the move and steps it by 0.3. An empty sequence is done at once and returns dt
    // unchanged.
    double step(double dt) override {
        double left = dt;
        while (index_ < actions_.size()) {
            if (stopped_) return kRunning;
            const double r = actions_[index_]->step(left);
            // The child's step may have stopped this sequence; going on would start the next
            // action on a node it should no longer touch.
            if (stopped_ || r < 0) return kRunning;
            left = r;
            if (++index_ < actions_.size()) actions_[index_]->start(target_);
        }
        return stopped_ ? kRunning : left;
    }
    bool isDone() const override { return index_ >= actions_.size() && !stopped_; }
    double timeToNextEvent() const override {
        return index_ < actions_.size() ? actions_[index_]->timeToNextEvent() : 0.0;
    }
    double timeToNextChange() const override {
        return index_ < actions_.size() ? actions_[index_]->timeToNextChange() : 0.0;
    }
    void stop() override {
        Action::stop();
        for (auto& a : actions_) a->stop();
    }
    // Reverses the order as well as each action: A, B becomes B reversed, A reversed. One child
    // without a reverse makes the whole result null rather than a partial undo.
    ActionPtr reverse() const override {
        std::vector<ActionPtr> reversed;
        for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
            auto r = (*it)->reverse();
            if (!r) return nullptr;
            reversed.push_back(r);
        }
        return act::sequence(std::move(reversed));
    }

private:
    std::vector<ActionPtr> actions_;
    size_t index_ = 0;
};

// Runs its actions together; ends when the last of them ends.
class Spawn : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> actions) : actions_(withoutNulls(std::move(actions))) {}
    void start(Node* target) override {
        Action::start(target);
        done_ = false;
        for (auto& a : actions_) {
            // Starting a child may stop the whole group, and the remaining ones must then stay
            // unstarted.
            if (stopped_) return;
            a->start(target);
        }
    }
    double step(double dt) override {
        if (done_) return dt;
        double left = dt;
        bool allDone = true;
        for (auto& a : actions_) {
            if (stopped_) return kRunning;
            // Children that ended in earlier steps are skipped and don't count towards the time
            // left. With lengths 0.2 and 0.5 and two steps of 0.3, the second step runs the longer
            // child alone and returns its 0.1.
            if (a->isDone()) continue;
            const double r = a->step(dt);
            if (stopped_) return kRunning;
            if (r < 0) {
                allDone = false;
            } else {
                // The child that ends last leaves the least time, and that is what the group as a
                // whole did not use.
                left = std::min(left, r);
            }
        }
        if (!allDone) return kRunning;
        done_ = true;
        return left;
    }
    bool isDone() const override { return done_ && !stopped_; }
    double timeToNextEvent() const override {
        double best = std::numeric_limits<double>::max();
        for (const auto& a : actions_) {
            if (!a->isDone()) best = std::min(best, a->timeToNextEvent());
        }
        // With no child running there is no time to report, so the answer is 0, meaning now.
        return best == std::numeric_limits<double>::max() ? 0.0 : best;
    }
    double timeToNextChange() const override {
        double best = std::numeric_limits<double>::max();
        for (const auto& a : actions_) {
            if (!a->isDone()) best = std::min(best, a->timeToNextChange());
        }
        return best == std::numeric_limits<double>::max() ? 0.0 : best;
    }
    void stop() override {
        Action::stop();
        for (auto& a : actions_) a->stop();
    }
    ActionPtr reverse() const override {
        std::vector<ActionPtr> reversed;
        for (const auto& a : actions_) {
            auto r = a->reverse();
            if (!r) return nullptr;
            reversed.push_back(r);
        }
        return act::spawn(std::move(reversed));
    }

private:
    std::vector<ActionPtr> actions_;
    bool done_ = false;
};

// Needs a non-null inner action, as it is used unchecked; act::repeatForever turns null away
// beforehand.
class RepeatForever : public Action {
public:
    explicit RepeatForever(ActionPtr inner) : inner_(std::move(inner)) {}
    void start(Node* target) override {
        Action::start(target);
        inner_->start(target);
    }
    // Carries the left-over time into the next round so that loops don't drift: with an inner
    // action of 0.4, a step of 1.0 completes two rounds and leaves the third 0.2 in.
    double step(double dt) override {
        double left = dt;
        while (!stopped_) {
            const double r = inner_->step(left);
            if (stopped_ || r < 0) return kRunning;
            inner_->start(target_);
            // An inner action that takes no time runs once per step instead of looping forever.
            if (r >= left) return kRunning;
            left = r;
        }
        return kRunning;
    }
    bool isDone() const override { return false; }
    double timeToNextEvent() const override { return inner_->timeToNextEvent(); }
    double timeToNextChange() const override {
        // Reports at least kLoopStep, so an inner action whose next change is due at once doesn't
        // ask for a new frame without pause.
        return std::max(inner_->timeToNextChange(), act::kLoopStep);
    }
    void stop() override {
        Action::stop();
        inner_->stop();
    }

private:
    ActionPtr inner_;
};

// Replays an interval action's effect at an eased progress.
class Ease : public IntervalAction {
public:
    Ease(std::shared_ptr<IntervalAction> inner, std::function<float(float)> curve)
        : IntervalAction(0.f), inner_(std::move(inner)), curve_(std::move(curve)) {
        // Copies the inner duration as a double; passing it through the constructor would round it
        // to float.
        duration_ = inner_->duration();
    }
    void start(Node* target) override {
        IntervalAction::start(target);
        inner_->start(target);
    }
    // Bypasses the inner step(), so this action alone keeps the time. The end skips the curve,
    // whose rounding could otherwise keep the inner action from its exact final value.
    void update(float t) override { inner_->update(t >= 1.f ? 1.f : curve_(t)); }
    void stop() override {
        IntervalAction::stop();
        inner_->stop();
    }

private:
    std::shared_ptr<IntervalAction> inner_;
    std::function<float(float)> curve_;
};

// Wraps the given action without copying it, so the action shares its state with the easing and
// shouldn't be run on its own as well. Sequences, spawns, repeats and instant actions have no
// progress to bend and come back unchanged.
ActionPtr eased(ActionPtr action, std::function<float(float)> curve) {
    if (!action) return nullptr;
    auto interval = std::dynamic_pointer_cast<IntervalAction>(action);
    if (!interval) {
        logWarning("easing applies to timed actions only; running the action uneased");
        return action;
    }
    return std::make_shared<Ease>(std::move(interval), std::move(curve));
}

}  // namespace

// Goes through the shortest decimal that reads back as the same float, so 0.1f becomes the double
// nearest 0.1 and not 0.10000000149. Infinite and NaN times become 0.
double exactSeconds(float seconds) {
    if (!std::isfinite(seconds)) return 0.0;
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, seconds);
    // The plain conversion stands if parsing fails, since from_chars then leaves d alone.
    double d = seconds;
    std::from_chars(buf, res.ptr, d);
    return d;
}

// Clears an earlier stop, so an action can be run again. The node is held by plain pointer and is
// not kept alive by the action.
void Action::start(Node* target) {
    target_ = target;
    stopped_ = false;
}

// The fallback for actions that define no reverse, among them moveTo, scaleTo, the fades, blink,
// call and the eased ones. A sequence or spawn holding one gives null as well.
ActionPtr Action::reverse() const {
    logWarning("this action has no reverse");
    return nullptr;
}

namespace ease {
float quarticIn(float t) { return t * t * t * t; }
// Mirrors quarticIn, quick at first and slow at the end: t = 0.5 gives 1 - 0.0625 = 0.9375.
float quarticOut(float t) {
    const float u = t - 1.f;
    return 1.f - u * u * u * u;
}
// A rate above 1 starts fast (rate 2 takes t = 0.25 to 0.5), 1 is linear and below 1 starts
// slowly. The rate must not be 0.
float rateOut(float t, float rate) { return std::pow(t, 1.f / rate); }
// Four parabolas that meet at 1. Since 7.5625 is 2.75 squared, the first reaches 1 at t = 1 /
// 2.75; the later ones are shifted to their middle and dip to 0.75, 0.9375 and 0.984375. For
// example, t = 0.5 gives 0.765625.
float bounceOut(float t) {
    if (t >= 1.f) return 1.f;
    if (t < 1.f / 2.75f) return 7.5625f * t * t;
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
}  // namespace ease

namespace act {
ActionPtr wait(float seconds) { return std::make_shared<Wait>(seconds); }
ActionPtr moveTo(float seconds, const Vec2& to) { return std::make_shared<MoveTo>(seconds, to); }
ActionPtr moveBy(float seconds, const Vec2& delta) { return std::make_shared<MoveBy>(seconds, delta); }
ActionPtr scaleTo(float seconds, float s) { return std::make_shared<ScaleTo>(seconds, s, s); }
ActionPtr scaleTo(float seconds, float sx, float sy) {
    return std::make_shared<ScaleTo>(seconds, sx, sy);
}
ActionPtr scaleBy(float seconds, float s) { return std::make_shared<ScaleBy>(seconds, s); }
ActionPtr fadeOut(float seconds) { return std::make_shared<FadeTo>(seconds, 0); }
ActionPtr fadeTo(float seconds, uint8_t opacity) { return std::make_shared<FadeTo>(seconds, opacity); }
ActionPtr blink(float seconds, int times) { return std::make_shared<Blink>(seconds, times); }
ActionPtr rotateBy(float seconds, float degrees) { return std::make_shared<RotateBy>(seconds, degrees); }
ActionPtr show() { return std::make_shared<Show>(); }
ActionPtr hide() { return std::make_shared<Hide>(); }
ActionPtr removeSelf() { return std::make_shared<RemoveSelf>(); }
ActionPtr call(std::function<void()> fn) { return std::make_shared<Call>(std::move(fn)); }
ActionPtr sequence(std::vector<ActionPtr> actions) {
    return std::make_shared<Sequence>(std::move(actions));
}
ActionPtr spawn(std::vector<ActionPtr> actions) { return std::make_shared<Spawn>(std::move(actions)); }
ActionPtr repeatForever(ActionPtr action) {
    if (!action) return nullptr;
    return std::make_shared<RepeatForever>(std::move(action));
}
ActionPtr easeQuarticIn(ActionPtr action) { return eased(std::move(action), ease::quarticIn); }
ActionPtr easeQuarticOut(ActionPtr action) { return eased(std::move(action), ease::quarticOut); }
ActionPtr easeOut(ActionPtr action, float rate) {
    // Written as a negation so that NaN is caught along with 0 and negative rates; they all fall
    // back to linear.
    if (!(rate > 0.f)) rate = 1.f;
    return eased(std::move(action), [rate](float t) { return ease::rateOut(t, rate); });
}
ActionPtr easeBounceOut(ActionPtr action) { return eased(std::move(action), ease::bounceOut); }
}  // namespace act

}  // namespace engine
