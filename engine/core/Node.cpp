// The scene-graph node: tree upkeep, transforms, and the per-frame walk of actions and timers.
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Actions.h"
#include "engine/core/Affine.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Nodes own their children through shared pointers and point back up with raw ones. Each node
// counts the actions and timers of its whole subtree; starting, ending, attaching or detaching
// work adjusts that count through addPending, and the per-frame walks use it to skip idle
// branches. Call-backs may change the tree in the middle of a walk, so the lifecycle and update
// walks go over copies and check that a child still belongs to this node before visiting it.
constexpr double kTimeEpsilon = 1e-9;
constexpr double kNothingPending = 1e9;

// Step bookkeeping: work started while a step runs carries that step's number and is skipped
// until the next step.
uint64_t g_step = 0;
bool g_inStep = false;

// Work added between steps 7 and 8 carries 7 and advances in 8; work added during 8 carries 8 and
// waits for 9.
bool startedThisStep(uint64_t step) { return g_inStep && step == g_step; }

Vec2 apply(const float m[6], const Vec2& v) {
    return {m[0] * v.x + m[2] * v.y + m[4], m[1] * v.x + m[3] * v.y + m[5]};
}

}  // namespace

void Node::beginStep() {
    ++g_step;
    g_inStep = true;
}

void Node::endStep() { g_inStep = false; }

Node::Node() = default;

Node::~Node() {
    // A child that outlives its parent (someone else holds it) is detached like a removed one: its
    // pending steps die, which also frees whatever those steps had captured.
    std::vector<NodePtr> kids;
    kids.swap(children_);
    for (auto& c : kids) {
        if (c->parent_ != this) continue;
        // Cleared before cleanup, whose addPending calls climb parent_ and would otherwise reach
        // the node being destroyed.
        c->parent_ = nullptr;
        c->cleanup();
    }
}

NodePtr Node::create() { return std::make_shared<Node>(); }

// --- tree ---

void Node::addChild(const NodePtr& child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(const NodePtr& child, int localZOrder) {
    addChild(child, localZOrder, child ? child->name_ : std::string());
}

void Node::addChild(const NodePtr& child, int localZOrder, const std::string& name) {
    if (!child) {
        logWarning("addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        logWarning("addChild: node \"%s\" already has a parent; ignored", child->name_.c_str());
        return;
    }
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child.get()) {
            logWarning("addChild: node \"%s\" would become its own descendant; ignored",
                child->name_.c_str());
            return;
        }
    }
    child->parent_ = this;
    // A subtree can arrive with work already started; its count, say 3, is added here and on each
    // ancestor so that the frame walks reach it.
    addPending(static_cast<long>(child->pendingInTree_));
    child->localZOrder_ = localZOrder;
    child->name_ = name;
    child->arrival_ = nextArrival_++;
    // Lands after equal depths: depth 1 among siblings 0, 1, 1, 2 goes just before the 2. The
    // search relies on children_ being sorted already.
    auto at = std::upper_bound(children_.begin(), children_.end(), localZOrder,
                               [](int z, const NodePtr& c) { return z < c->localZOrder_; });
    children_.insert(at, child);
    if (running_) {
        child->onEnter();
        // The child's onEnter may have removed it or stopped this node, so both are checked again.
        if (transitionFinished_ && child->parent_ == this && running_) {
            child->onEnterTransitionDidFinish();
        }
    }
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(shared_from_this());
}

void Node::removeChild(const NodePtr& child) {
    if (!child || child->parent_ != this) return;
    NodePtr keep = child;  // onExit overrides may drop the last other reference
    // Exit and cleanup run while the child is still attached, so the counts that cleanup subtracts
    // also come off this node and its ancestors.
    if (child->running_) child->onExit();
    child->cleanup();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    // A nested removal from onExit may have detached the child already; its count must not be
    // taken off twice.
    if (child->parent_ == this) {
        addPending(-static_cast<long>(child->pendingInTree_));
        child->parent_ = nullptr;
    }
}

void Node::removeAllChildren() {
    std::vector<NodePtr> old = children_;
    for (auto& c : old) removeChild(c);
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAll();
    std::vector<NodePtr> kids = children_;
    for (auto& c : kids) c->cleanup();
}

NodePtr Node::getChildByName(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c;
    }
    return nullptr;
}

// Each child's whole subtree is searched before the next sibling, so a deep match under the first
// child wins over a second child of that name.
NodePtr Node::findChild(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c;
        if (auto found = c->findChild(name)) return found;
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    localZOrder_ = z;
    if (parent_) {
        arrival_ = parent_->nextArrival_++;  // a re-ordered node goes last among its new equals
        parent_->sortChildren();
    }
}

void Node::sortChildren() {
    std::stable_sort(children_.begin(), children_.end(), [](const NodePtr& a, const NodePtr& b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->arrival_ < b->arrival_;
    });
}

// --- transform ---

void Node::nodeToParentTransform(float m[6]) const {
    // Stored degrees run clockwise but the matrix turns counter-clockwise, hence the minus. At 90
    // degrees and scale 1, c is 0 and s is -1, so local (1, 0) turns to (0, -1).
    const double rad = -static_cast<double>(rotation_) * M_PI / 180.0;
    const float c = static_cast<float>(std::cos(rad));
    const float s = static_cast<float>(std::sin(rad));
    m[0] = c * scaleX_;
    m[1] = s * scaleX_;
    m[2] = -s * scaleY_;
    m[3] = c * scaleY_;
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    // The offset makes the anchor land on position_. Size 100 by 50, anchor (0.5, 0.5), scale 2,
    // no rotation and position (200, 100) give offset (100, 50), and local (50, 25) then maps to
    // (200, 100).
    m[4] = position_.x - (m[0] * ax + m[2] * ay);
    m[5] = position_.y - (m[1] * ax + m[3] * ay);
}

void Node::nodeToWorldTransform(float m[6]) const {
    nodeToParentTransform(m);
    for (const Node* p = parent_; p; p = p->parent_) {
        float pm[6];
        p->nodeToParentTransform(pm);
        // Ancestors are applied from the nearest up to the root. m is both operand and result, so
        // multiply has to cope with the overlap.
        affine::multiply(pm, m, m);
    }
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    float m[6];
    nodeToWorldTransform(m);
    return apply(m, local);
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    float m[6];
    nodeToWorldTransform(m);
    const float det = m[0] * m[3] - m[1] * m[2];
    if (det == 0.f) return {0.f, 0.f};  // a zero scale collapses the node: nothing maps back
    // Takes off the offset first, then applies the inverse of the 2x2 part.
    const float x = world.x - m[4], y = world.y - m[5];
    return {(m[3] * x - m[2] * y) / det, (-m[1] * x + m[0] * y) / det};
}

Vec2 Node::getWorldPosition() const {
    // position_ is already in the parent's space, so the conversion starts at the parent.
    return parent_ ? parent_->convertToWorldSpace(position_) : position_;
}

Rect Node::getBoundingBox() const {
    const float w = contentSize_.width * scaleX_;
    const float h = contentSize_.height * scaleY_;
    Rect r;
    r.origin = {position_.x - anchor_.x * w, position_.y - anchor_.y * h};
    r.size = {w, h};
    // A negative scale gives a negative width, turned round here: x 100, anchor 0.25 and w -40
    // give origin 110, which becomes 70 with width 40.
    if (w < 0) r.origin.x += w, r.size.width = -w;
    if (h < 0) r.origin.y += h, r.size.height = -h;
    return r;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

// --- actions ---

ActionPtr Node::runAction(const ActionPtr& action) {
    if (!action) {
        logWarning("runAction: null action ignored");
        return nullptr;
    }
    action->start(this);
    actions_.push_back({action, g_step});
    addPending(1);
    return action;
}

void Node::stopAllActions() {
    std::vector<RunningAction> old;
    // The list is emptied and the count lowered before any stop runs, so code reached from stop
    // finds none of the old actions here.
    old.swap(actions_);
    addPending(-static_cast<long>(old.size()));
    for (auto& r : old) r.action->stop();
}

void Node::stopAction(const ActionPtr& action) {
    auto it = std::find_if(actions_.begin(), actions_.end(),
                           [&](const RunningAction& r) { return r.action == action; });
    if (it == actions_.end()) return;
    ActionPtr keep = it->action;
    actions_.erase(it);
    addPending(-1);
    keep->stop();
}

size_t Node::getNumberOfRunningActions() const { return actions_.size(); }

// --- timers ---

void Node::scheduleOnce(std::function<void()> fn, float delay, const std::string& key) {
    if (isScheduled(key)) return;
    // A negative delay is raised to 0.
    timers_.push_back({key, std::max(0.0, exactSeconds(delay)), std::move(fn), g_step});
    addPending(1);
}

void Node::unschedule(const std::string& key) {
    auto it = std::find_if(timers_.begin(), timers_.end(),
                           [&](const Timer& t) { return t.key == key; });
    if (it == timers_.end()) return;
    timers_.erase(it);
    addPending(-1);
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.key == key; });
}

void Node::unscheduleAll() {
    addPending(-static_cast<long>(timers_.size()));
    timers_.clear();
}

// Keeps each count equal to the node's own timers and actions plus its children's counts. If a
// count fell to 0 too early, the walks would skip live work.
void Node::addPending(long delta) {
    if (delta == 0) return;
    for (Node* n = this; n; n = n->parent_)
        n->pendingInTree_ = static_cast<size_t>(static_cast<long>(n->pendingInTree_) + delta);
}

std::vector<NodePtr> Node::busyChildren() const {
    std::vector<NodePtr> busy;
    for (const auto& c : children_)
        if (c->pendingInTree_ > 0) busy.push_back(c);
    return busy;
}

// --- lifecycle ---

void Node::onEnter() {
    running_ = true;
    std::vector<NodePtr> kids = children_;
    for (auto& c : kids) {
        // running_ is set before this loop, so a child removed and put back meanwhile was already
        // entered by addChild and must not enter twice.
        if (c->parent_ == this && running_ && !c->running_) c->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    std::vector<NodePtr> kids = children_;
    for (auto& c : kids) {
        if (c->parent_ == this && running_) c->onEnterTransitionDidFinish();
    }
}

void Node::onExit() {
    // Cleared first, so that a child added during the exit calls is not entered.
    running_ = false;
    transitionFinished_ = false;
    std::vector<NodePtr> kids = children_;
    for (auto& c : kids) {
        if (c->parent_ == this && c->running_) c->onExit();
    }
}

void Node::onFrameSizeChanged() {
    // A child's layout may add or remove nodes: walk a copy.
    std::vector<NodePtr> kids = children_;
    for (auto& c : kids) {
        if (c->parent_ == this) c->onFrameSizeChanged();
    }
}

// --- per-frame walk ---

void Node::updateTimers(double dt) {
    if (!running_ || pendingInTree_ == 0) return;
    auto self = weak_from_this().lock();  // a timer may remove this node from its parent
    // Keys are kept instead of iterators, because call-backs may add or remove timers.
    std::vector<std::string> due;
    for (auto& t : timers_) {
        if (startedThisStep(t.step)) continue;
        t.remaining -= dt;
        // Repeated subtraction can leave a remainder such as 1e-12; the epsilon lets the timer
        // fire now instead of a step late.
        if (t.remaining <= kTimeEpsilon) due.push_back(t.key);
    }
    for (const auto& key : due) {
        if (!running_) return;
        // The tests are repeated because an earlier call-back may have cancelled this key and
        // armed it anew; the new timer must wait out its own delay.
        auto it = std::find_if(timers_.begin(), timers_.end(), [&](const Timer& t) {
            return t.key == key && !startedThisStep(t.step) && t.remaining <= kTimeEpsilon;
        });
        if (it == timers_.end()) continue;  // cancelled by an earlier call-back
        // Taken out before the call so that fn can arm the same key again; scheduleOnce ignores a
        // key that is still pending.
        auto fn = std::move(it->fn);
        timers_.erase(it);
        addPending(-1);
        if (fn) fn();
    }
    // Listed only after this node's own timers have fired, so children they removed are left out.
    // The list's shared pointers keep the others alive during the walk.
    for (auto& c : busyChildren()) {
        if (!running_) return;
        if (c->parent_ == this) c->updateTimers(dt);
    }
}

void Node::updateActions(double dt) {
    if (!running_ || pendingInTree_ == 0) return;
    auto self = weak_from_this().lock();  // an action may remove this node from its parent
    std::vector<RunningAction> current = actions_;
    for (auto& r : current) {
        if (!running_) return;
        if (r.action->isStopped() || startedThisStep(r.step)) continue;
        r.action->step(dt);
        if (r.action->isDone() || r.action->isStopped()) {
            auto it = std::find_if(actions_.begin(), actions_.end(),
                                   [&](const RunningAction& x) { return x.action == r.action; });
            // The step may have taken the action off the list through stopAction or
            // stopAllActions, which lower the count themselves, so it drops here only if the entry
            // is still found.
            if (it != actions_.end()) {
                actions_.erase(it);
                addPending(-1);
            }
        }
    }
    for (auto& c : busyChildren()) {
        if (!running_) return;
        if (c->parent_ == this) c->updateActions(dt);
    }
}

double Node::timeToNextEvent() const {
    double best = kNothingPending;
    if (pendingInTree_ == 0) return best;
    // An overdue timer counts as 0, never as a negative time.
    for (const auto& t : timers_) best = std::min(best, std::max(0.0, t.remaining));
    for (const auto& r : actions_) best = std::min(best, std::max(0.0, r.action->timeToNextEvent()));
    for (const auto& c : children_)
        if (c->pendingInTree_ > 0) best = std::min(best, c->timeToNextEvent());
    return best;
}

double Node::timeToNextChange() const {
    double best = kNothingPending;
    if (pendingInTree_ == 0) return best;
    for (const auto& t : timers_) best = std::min(best, std::max(0.0, t.remaining));
    for (const auto& r : actions_) {
        best = std::min(best, std::max(0.0, r.action->timeToNextChange()));
        // Times are clamped at 0, so nothing later can be smaller and the search ends. Otherwise a
        // timer due in 2 seconds and an action changing in 0.5 give 0.5.
        if (best <= 0.0) return 0.0;
    }
    for (const auto& c : children_) {
        if (c->pendingInTree_ == 0) continue;
        best = std::min(best, c->timeToNextChange());
        if (best <= 0.0) return 0.0;
    }
    return best;
}

bool Node::hasPendingWork() const { return pendingInTree_ > 0; }

}  // namespace engine
