// The director: the scene stack, scene changes and transitions, the frame step, the view rule,
// touch and key dispatch.
#include "engine/core/Director.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "engine/core/Actions.h"
#include "engine/core/Button.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"

namespace engine {

namespace {
// Runs the program frame by frame: a step executes posted call-backs, applies queued scene
// changes, advances the transition, then updates timers and actions and draws. The back of the
// stack is the running scene, and changes asked for while one runs wait in a queue until the next
// step. Touches are offered to nodes from the top down, and later moves and ends go only to the
// nodes that claimed the start. The time queries tell a frame loop how long it may wait.
constexpr double kTimeEpsilon = 1e-9;
// Stands for "nothing scheduled" in the time queries: a billion seconds, so std::min prefers any
// real wait.
constexpr double kNothingPending = 1e9;
// A transition waits at most this long for the renderer to have the incoming scene's pictures.
constexpr double kLongestHold = 0.5;
}  // namespace

// Only posted and wake are guarded by the mutex. The other members are used without a lock and
// belong to the thread that steps the director.
struct Director::Impl {
    enum class Change { Replace, Push, Pop };
    struct Request {
        Change change;
        ScenePtr scene;  // null for Pop
        Transition transition;
    };
    // A transition under way: the stack already holds the new state; `outgoing` is drawn beneath.
    struct Running {
        Change change;
        ScenePtr incoming, outgoing;
        Transition transition;
        double duration = 0.0;
        double elapsed = 0.0;
        double held = 0.0;  // time the start waited for the renderer
    };
    // A touch claimed by a node: a listener or a button.
    struct Claim {
        // Weak, so a claim does not keep a removed node alive; each use must lock it first.
        std::weak_ptr<Node> node;
        TouchListenerPtr listener;
        bool button = false;
    };

    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
    std::function<void()> wake;  // guarded by postedMutex
    // Drained by applyRequests() at the start of a step, so a scene is not exchanged while its own
    // timers or actions are being updated.
    std::deque<Request> requests;
    std::optional<Running> transition;
    std::map<int, std::vector<Claim>> claims;
};

Director& Director::shared() {
    static Director instance;
    return instance;
}

Director::Director() : impl_(std::make_unique<Impl>()) {}

// Touches are cancelled while their nodes still exist, and the stack is emptied before the scenes
// leave, so their exit code finds no running scene. The view sizes, the renderer and the wake
// handler are kept.
void Director::reset() {
    cancelTouches();
    std::vector<ScenePtr> old;
    old.swap(stack_);
    if (impl_->transition && impl_->transition->outgoing) old.push_back(impl_->transition->outgoing);
    impl_->transition.reset();
    impl_->requests.clear();
    {
        std::lock_guard<std::mutex> lock(impl_->postedMutex);
        impl_->posted.clear();
    }
    for (auto& s : old) leave(s);
    elapsed_ = 0.0;
    frames_ = 0;
    quitRequested_ = false;
    paused_ = false;
    onBackground_ = nullptr;
    onForeground_ = nullptr;
}

// --- view ---

void Director::setDesignResolution(float width, float height) {
    // Written as a negated comparison so that NaN is refused as well as zero and negative sizes;
    // the scale divides by these values.
    if (!(width > 0.f) || !(height > 0.f)) {
        logWarning("design resolution %gx%g ignored: sizes must be positive", width, height);
        return;
    }
    designSize_ = {width, height};
}

void Director::setFrameSize(float widthPx, float heightPx) {
    if (!(widthPx > 0.f) || !(heightPx > 0.f)) {
        logWarning("frame size %gx%g ignored: sizes must be positive", widthPx, heightPx);
        return;
    }
    const Size size{widthPx, heightPx};
    if (size == frameSize_) return;
    frameSize_ = size;
    notifyFrameSize();
}

void Director::notifyFrameSize() {
    // Works on a copy because a scene's handler may change the stack. Queued scenes are told too,
    // since they may have been laid out for the old size before they enter.
    std::vector<ScenePtr> scenes = stack_;
    if (impl_->transition && impl_->transition->outgoing)
        scenes.push_back(impl_->transition->outgoing);
    for (const auto& r : impl_->requests)
        if (r.scene) scenes.push_back(r.scene);
    for (const auto& scene : scenes) scene->onFrameSizeChanged();
}

// Fixed height where the frame is at least as wide as the design, fitted width where it is
// narrower.
float Director::getScaleFactor() const { return scaleFor(frameSize_.width, frameSize_.height); }

float Director::scaleFor(float widthPx, float heightPx) const {
    // The smaller ratio makes the whole design fit. With a 480x320 design, a 1280x640 frame gives
    // min(2.67, 2) = 2 and a 960x800 frame gives min(2, 2.5) = 2.
    return std::min(widthPx / designSize_.width, heightPx / designSize_.height);
}

Size Director::getVisibleSize() const {
    // The height is that of the design in both cases; only the width grows. A 1280x640 frame at
    // scale 2 shows 640x320 of a 480x320 design.
    return {frameSize_.width / getScaleFactor(), designSize_.height};
}

Rect Director::getFrameRect() const {
    const float scale = getScaleFactor();
    const Size size{frameSize_.width / scale, frameSize_.height / scale};
    // The whole frame in design units, centred vertically on the design. For a 960x800 frame at
    // scale 2 it is 480x400 with its origin at y = (320 - 400) / 2 = -40, which leaves bands of 40
    // below and above.
    return {{0.f, (designSize_.height - size.height) / 2}, size};
}

Vec2 Director::frameToDesign(float xPx, float yPx) const {
    const float scale = getScaleFactor();
    const Rect frame = getFrameRect();
    // Frame pixels count down from the top and design units count up, hence the flip. With the
    // origin at -40 and scale 2, the bottom row yPx = 800 maps to -40 and the top yPx = 0 to 360.
    // designToFrame() is the exact inverse.
    return {xPx / scale, frame.origin.y + (frameSize_.height - yPx) / scale};
}

Vec2 Director::designToFrame(const Vec2& p) const {
    const float scale = getScaleFactor();
    const Rect frame = getFrameRect();
    return {p.x * scale, frameSize_.height - (p.y - frame.origin.y) * scale};
}

// --- scenes ---

void Director::runWithScene(const ScenePtr& scene) {
    if (!scene) {
        logWarning("runWithScene: null scene ignored");
        return;
    }
    if (!stack_.empty()) {
        logWarning("runWithScene: a scene is already running; replacing it");
        replaceScene(scene);
        return;
    }
    // With nothing running there is nothing to leave, so the scene enters at once instead of
    // through the queue.
    stack_.push_back(scene);
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

void Director::replaceScene(const ScenePtr& scene, Transition t) {
    if (!scene) {
        logWarning("replaceScene: null scene ignored");
        return;
    }
    // Nothing to replace and nothing queued: the scene starts directly and its transition is
    // dropped.
    if (stack_.empty() && !impl_->transition && impl_->requests.empty()) {
        runWithScene(scene);
        return;
    }
    // A later replacement wins over one that has not taken effect yet.
    if (!impl_->requests.empty() && impl_->requests.back().change == Impl::Change::Replace) {
        // Two replacements in one frame enter only the second scene. A push or pop queued in
        // between keeps both, as only the last request is looked at.
        impl_->requests.back() = {Impl::Change::Replace, scene, t};
        return;
    }
    impl_->requests.push_back({Impl::Change::Replace, scene, t});
}

void Director::pushScene(const ScenePtr& scene, Transition t) {
    if (!scene) {
        logWarning("pushScene: null scene ignored");
        return;
    }
    impl_->requests.push_back({Impl::Change::Push, scene, t});
}

// Whether a scene lies below is checked when the request is applied, because requests queued ahead
// of it may change the depth.
void Director::popScene(Transition t) { impl_->requests.push_back({Impl::Change::Pop, nullptr, t}); }

ScenePtr Director::getRunningScene() const { return stack_.empty() ? nullptr : stack_.back(); }

bool Director::isInTransition() const { return impl_->transition.has_value(); }

void Director::resendEnterFinished() {
    if (auto s = getRunningScene(); s && s->isRunning()) s->onEnterTransitionDidFinish();
}

ScenePtr Director::getOutgoingScene() const {
    return impl_->transition ? impl_->transition->outgoing : nullptr;
}

float Director::transitionProgress() const {
    if (!impl_->transition) return 1.f;
    const auto& t = *impl_->transition;
    // The division is sound because applyRequests() starts a transition only for a duration above
    // zero.
    return static_cast<float>(std::clamp(t.elapsed / t.duration, 0.0, 1.0));
}

Transition::Kind Director::transitionKind() const {
    return impl_->transition ? impl_->transition->transition.kind : Transition::Kind::None;
}

void Director::leave(const ScenePtr& scene) {
    if (!scene) return;
    // A scene that is not running skips onExit() but still gets its cleanup.
    if (scene->isRunning()) scene->onExit();
    scene->cleanup();
}

void Director::applyRequests() {
    // Stops as soon as a request starts a transition; the remaining requests wait until it has
    // finished. Changes without animation are all applied in the same step.
    while (!impl_->transition && !impl_->requests.empty()) {
        Impl::Request r = std::move(impl_->requests.front());
        impl_->requests.pop_front();
        // Taken before the stack changes: after a replace or pop this pointer keeps the old scene
        // alive until it has left.
        ScenePtr outgoing = getRunningScene();
        if (r.change == Impl::Change::Pop && stack_.size() < 2) {
            logWarning("popScene: no scene below the running one; ignored");
            continue;
        }
        // Replacing a scene by itself would make it leave and then enter again, so it is skipped.
        if (r.change == Impl::Change::Replace && r.scene == outgoing) continue;
        // The claims belong to nodes of the scene that is about to be covered or left.
        cancelTouches();
        switch (r.change) {
            case Impl::Change::Replace:
                if (stack_.empty()) stack_.push_back(r.scene); else stack_.back() = r.scene;
                break;
            case Impl::Change::Push:
                stack_.push_back(r.scene);
                break;
            case Impl::Change::Pop:
                stack_.pop_back();
                break;
        }
        ScenePtr incoming = getRunningScene();
        const double duration = exactSeconds(r.transition.duration);
        const bool animated = r.transition.kind != Transition::Kind::None && duration > 0.0;
        if (!animated) {
            // A scene covered by a push does not leave, which is why a pop does not call onEnter()
            // on the scene it uncovers.
            if (r.change != Impl::Change::Push) leave(outgoing);
            if (r.change != Impl::Change::Pop) incoming->onEnter();
            incoming->onEnterTransitionDidFinish();
            continue;
        }
        // Here both scenes live side by side: the incoming one enters now, the outgoing one leaves
        // in advanceTransition() when the time is up.
        if (r.change != Impl::Change::Pop) incoming->onEnter();
        impl_->transition = Impl::Running{r.change, incoming, outgoing, r.transition, duration, 0.0};
    }
}

void Director::advanceTransition(double dt) {
    if (!impl_->transition) return;
    auto& t = *impl_->transition;
    // An elapsed time of exactly zero means the start is still pending; once it has moved,
    // readiness is not asked again. With steps of 0.25 s and a renderer that stays unready, two
    // steps are held and the third advances.
    if (t.elapsed == 0.0 && t.held < kLongestHold && renderer_ &&
        !renderer_->isReadyToShow(*t.incoming)) {
        t.held += dt;  // the incoming scene is not visible yet at the start
        return;
    }
    t.elapsed += dt;
    // Added steps can fall just short of the duration: ten steps of 0.1 sum to 0.9999999999999999,
    // which without the tolerance would cost one more frame.
    if (t.elapsed < t.duration - kTimeEpsilon) return;
    // Moved out and cleared before any scene hook runs, so the hooks find no transition under way.
    // From the reset on, t must not be used.
    Impl::Running done = std::move(t);
    impl_->transition.reset();
    if (done.change != Impl::Change::Push) leave(done.outgoing);
    // Exit code of the outgoing scene may have changed the stack, so the incoming scene is told
    // only if it is still the running one.
    if (done.incoming == getRunningScene() && done.incoming->isRunning()) {
        done.incoming->onEnterTransitionDidFinish();
    }
}

// --- time ---

void Director::post(std::function<void()> fn) {
    if (!fn) return;
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(impl_->postedMutex);
        impl_->posted.push_back(std::move(fn));
        // Copied under the lock but called after it is released, so the handler may itself call
        // post() or setWakeHandler() without a deadlock.
        wake = impl_->wake;
    }
    if (wake) wake();
}

void Director::setWakeHandler(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(impl_->postedMutex);
    impl_->wake = std::move(wake);
}

void Director::runPosted() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(impl_->postedMutex);
        // Swapping empties the queue in one move and lets the call-backs run unlocked. Whatever
        // they post waits for the next step.
        work.swap(impl_->posted);
    }
    for (auto& fn : work) fn();
}

void Director::step(double dt) {
    // While paused, posted work and queued scene changes wait too, and the elapsed time stands
    // still.
    if (paused_) return;
    // Turns a negative or NaN step into zero.
    if (!(dt >= 0.0)) dt = 0.0;
    // Posted work and scene changes happen at the start of the step, so what they start runs
    // during it; what call-backs start from here on counts from the end of this step.
    runPosted();
    applyRequests();
    Node::beginStep();
    advanceTransition(dt);
    // These pointers keep both scenes alive until the end of the step, whatever the timers and
    // actions do. Timers of both scenes run before actions of either.
    ScenePtr running = getRunningScene();
    ScenePtr outgoing = getOutgoingScene();
    if (running) running->updateTimers(dt);
    if (outgoing && outgoing != running) outgoing->updateTimers(dt);
    if (running) running->updateActions(dt);
    if (outgoing && outgoing != running) outgoing->updateActions(dt);
    if (renderer_) renderer_->drawFrame();
    // Advanced last, so code running inside the step reads the time at which the step began.
    elapsed_ += dt;
    ++frames_;
    Node::endStep();
}

double Director::timeToNextEvent() const {
    {
        std::lock_guard<std::mutex> lock(impl_->postedMutex);
        if (!impl_->posted.empty()) return 0.0;
    }
    if (!impl_->requests.empty()) return 0.0;
    double best = kNothingPending;
    if (impl_->transition) {
        // With 0.3 s of a transition left and a scene timer due in 0.1 s the answer is 0.1;
        // waiting call-backs or scene changes give 0, as they need a step at once.
        best = std::max(0.0, impl_->transition->duration - impl_->transition->elapsed);
        if (auto out = impl_->transition->outgoing) best = std::min(best, out->timeToNextEvent());
    }
    if (auto s = getRunningScene()) best = std::min(best, s->timeToNextEvent());
    return best;
}

double Director::timeToNextChange() const {
    {
        std::lock_guard<std::mutex> lock(impl_->postedMutex);
        if (!impl_->posted.empty()) return 0.0;
    }
    // A transition counts as changing at every frame here, whereas timeToNextEvent() reports its
    // remaining time.
    if (!impl_->requests.empty() || impl_->transition || (renderer_ && renderer_->isWaiting()))
        return 0.0;
    auto s = getRunningScene();
    return s ? s->timeToNextChange() : kNothingPending;
}

bool Director::hasPendingWork() const {
    {
        std::lock_guard<std::mutex> lock(impl_->postedMutex);
        if (!impl_->posted.empty()) return true;
    }
    if (!impl_->requests.empty() || impl_->transition) return true;
    auto s = getRunningScene();
    return s && s->hasPendingWork();
}

// --- touch ---

namespace {

// The nodes of the subtree that `wanted` picks, in drawing order: children of negative depth
// beneath their parent, the others over it, later siblings over earlier ones. Invisible subtrees
// are skipped.
template <typename Wanted>
void collectInDrawingOrder(const NodePtr& node, const Wanted& wanted, std::vector<NodePtr>& out) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Relies on the children being sorted by depth, as the loop ends at the first one that is not
    // negative. Depths -1, 0 and 2 give: child -1, the node itself, child 0, child 2.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collectInDrawingOrder(children[i], wanted, out);
    }
    if (wanted(*node)) out.push_back(node);
    for (; i < children.size(); ++i) collectInDrawingOrder(children[i], wanted, out);
}

// Nodes that may take a touch: a listener, or an enabled button.
void collectTouchable(const NodePtr& node, std::vector<NodePtr>& out) {
    collectInDrawingOrder(
        node,
        [](const Node& n) {
            auto* button = dynamic_cast<const Button*>(&n);
            return n.getTouchListener() || (button && button->isEnabled());
        },
        out);
}

// Nodes with a key listener.
void collectKeyListeners(const NodePtr& node, std::vector<NodePtr>& out) {
    collectInDrawingOrder(
        node, [](const Node& n) { return n.getKeyListener() != nullptr; }, out);
}

// Collected nodes a handler may since have removed or hidden.
bool stillShown(const NodePtr& node) { return node->isRunning() && node->isVisibleInTree(); }

bool inside(const Node& node, const Vec2& world) {
    const Vec2 p = node.convertToNodeSpace(world);
    const Size& s = node.getContentSize();
    // All four edges count as inside, the same test that Button uses.
    return p.x >= 0.f && p.y >= 0.f && p.x <= s.width && p.y <= s.height;
}

}  // namespace

void Director::cancelTouches() {
    // The map is emptied before the buttons are told. Listeners get no call; their claims simply
    // end.
    auto claims = std::move(impl_->claims);
    impl_->claims.clear();
    for (auto& [id, list] : claims) {
        for (auto& c : list) {
            if (!c.button) continue;
            if (auto n = c.node.lock()) static_cast<Button*>(n.get())->touchCancelled();
        }
    }
}

void Director::touchBegan(int id, const Vec2& p) {
    if (isInTransition()) return;
    auto scene = getRunningScene();
    if (!scene) return;
    std::vector<NodePtr> keyed;
    collectKeyListeners(scene, keyed);
    // Every key listener hears of the touch, whether or not a node claims it afterwards.
    for (const auto& node : keyed)
        if (auto listener = node->getKeyListener(); listener->onTouch) listener->onTouch();
    impl_->claims.erase(id);
    std::vector<NodePtr> candidates;
    collectTouchable(scene, candidates);
    std::vector<Impl::Claim> claimed;
    const Touch touch{id, p};
    // Drawing order backwards asks the topmost node first.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const NodePtr& node = *it;
        // A handler called earlier in this loop may have removed or hidden a node collected before
        // it ran.
        if (!stillShown(node)) continue;
        // On a node with a touch listener the listener decides alone, even if the node is a
        // button.
        if (auto listener = node->getTouchListener()) {
            if (listener->onBegan && listener->onBegan(touch)) {
                claimed.push_back({node, listener, false});
                // A claim that does not swallow lets nodes beneath claim the same touch, so one id
                // can have several claims.
                if (listener->swallow) break;
            }
            continue;
        }
        auto* button = static_cast<Button*>(node.get());
        if (button->touchBegan(p)) {
            claimed.push_back({node, nullptr, true});
            break;
        }
    }
    if (!claimed.empty()) impl_->claims[id] = std::move(claimed);
}

void Director::touchMoved(int id, const Vec2& p) {
    if (isInTransition()) return;
    auto found = impl_->claims.find(id);
    if (found == impl_->claims.end()) return;
    // A copy, because a handler may end up in cancelTouches(), which empties the map during the
    // loop.
    const auto claims = found->second;
    const Touch touch{id, p};
    for (const auto& c : claims) {
        auto node = c.node.lock();
        if (!node || !node->isRunning()) continue;
        if (c.button) {
            static_cast<Button*>(node.get())->touchMoved(p);
        } else if (c.listener->onMoved) {
            c.listener->onMoved(touch);
        }
    }
}

void Director::touchEnded(int id, const Vec2& p) {
    if (isInTransition()) return;
    auto found = impl_->claims.find(id);
    if (found == impl_->claims.end()) return;
    // Taken out of the map before the handlers run, so a touch ends only once even if one of them
    // starts new dispatch.
    const auto claims = std::move(found->second);
    impl_->claims.erase(found);
    const Touch touch{id, p};
    for (const auto& c : claims) {
        auto node = c.node.lock();
        if (!node || !node->isRunning()) continue;
        if (c.button) {
            static_cast<Button*>(node.get())->touchEnded(p);
        } else if (c.listener->onEnded) {
            c.listener->onEnded(touch);
        }
    }
}

// Searches in the same order as touchBegan() but calls no handler. The pointer does not own the
// button and is good only while the node lives.
Button* Director::buttonAt(const Vec2& p) const {
    auto scene = getRunningScene();
    if (!scene) return nullptr;
    std::vector<NodePtr> candidates;
    collectTouchable(scene, candidates);
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const NodePtr& node = *it;
        if (!stillShown(node)) continue;
        if (auto listener = node->getTouchListener()) {
            // Whether it would claim the touch only its handler knows; one that swallows over p
            // is taken to.
            if (listener->swallow && inside(*node, p)) return nullptr;
            continue;
        }
        if (inside(*node, p)) return static_cast<Button*>(node.get());
    }
    return nullptr;
}

bool Director::keyPressed(const KeyEvent& key) {
    if (isInTransition()) return false;
    auto scene = getRunningScene();
    if (!scene) return false;
    std::vector<NodePtr> keyed;
    collectKeyListeners(scene, keyed);
    // The topmost listener is asked first and the first to return true consumes the key. False
    // tells the caller that nobody took it.
    for (auto it = keyed.rbegin(); it != keyed.rend(); ++it) {
        if (!stillShown(*it)) continue;
        auto listener = (*it)->getKeyListener();
        if (listener && listener->onKey && listener->onKey(key)) return true;
    }
    return false;
}

}  // namespace engine
