// The scene-graph node: transform, visibility, children, running actions and one-shot timers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Key.h"
#include "engine/core/Touch.h"
#include "engine/core/Types.h"

namespace engine {

class Action;
class Node;
using NodePtr = std::shared_ptr<Node>;
using ActionPtr = std::shared_ptr<Action>;

// A node is owned by its parent (and by anyone else holding a NodePtr). Removing a node from its
// parent stops its actions and timers and those of its whole subtree, so no pending step of a
// removed node ever fires. Children are kept sorted by local depth, stable among equal depths.
class Node : public std::enable_shared_from_this<Node> {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static NodePtr create();

    // What kind of node this is, for dumps and layout files: "node", "sprite", "label", "button",
    // "layer", "scene".
    virtual const char* kind() const { return "node"; }

    // --- tree ---
    void addChild(const NodePtr& child);
    void addChild(const NodePtr& child, int localZOrder);
    void addChild(const NodePtr& child, int localZOrder, const std::string& name);
    // Detaches this node from its parent, stopping actions and timers of the subtree.
    void removeFromParent();
    void removeChild(const NodePtr& child);
    void removeAllChildren();
    // Stops actions and timers of this node and its whole subtree (done on every removal).
    void cleanup();
    Node* getParent() const { return parent_; }
    const std::vector<NodePtr>& getChildren() const { return children_; }
    // Direct child by name, or null.
    NodePtr getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree (this node excluded), or null.
    NodePtr findChild(const std::string& name) const;
    // True while this node is part of a scene that has been entered (onEnter ran, onExit not yet).
    bool isRunning() const { return running_; }

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    // --- transform and look ---
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // The anchor is a fraction of the content size; the position places that point.
    void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // Uniform scale; with differing axes, the x scale.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise, about the anchor point.
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Opacity 0..255; drawing multiplies it down the tree.
    void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    // Tint; drawing multiplies it down the tree.
    void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }
    // Axis-aligned box of the content in the parent's space (scale and anchor applied, no rotation).
    Rect getBoundingBox() const;

    // Local-to-parent transform as a 2x3 affine matrix {a, b, c, d, tx, ty}:
    // parent = (a*x + c*y + tx, b*x + d*y + ty). Local space has its origin at the lower-left corner
    // of the content box.
    void nodeToParentTransform(float m[6]) const;
    void nodeToWorldTransform(float m[6]) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    // World position of the anchor point.
    Vec2 getWorldPosition() const;
    // True when this node and all its ancestors are visible.
    bool isVisibleInTree() const;

    // --- actions ---
    // Runs the action on this node. Actions advance only while the node is in the running scene.
    ActionPtr runAction(const ActionPtr& action);
    void stopAllActions();
    void stopAction(const ActionPtr& action);
    size_t getNumberOfRunningActions() const;

    // --- one-shot timers ---
    // Calls fn once after delay seconds. Arming a key that is already pending does nothing.
    void scheduleOnce(std::function<void()> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAll();

    // --- touch ---
    // A one-by-one listener on this node (one per node; null removes it).
    void setTouchListener(TouchListenerPtr listener) { touchListener_ = std::move(listener); }
    const TouchListenerPtr& getTouchListener() const { return touchListener_; }
    // --- keys ---
    // A key listener on this node (one per node; null removes it).
    void setKeyListener(KeyListenerPtr listener) { keyListener_ = std::move(listener); }
    const KeyListenerPtr& getKeyListener() const { return keyListener_; }

    // --- lifecycle (called by the director; overrides must call the base) ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    // The frame (window) changed size: the director tells every scene it may draw, which passes it
    // down the tree. Layers and scenes take the new visible size; screens lay themselves out anew.
    // Overrides must call the base.
    virtual void onFrameSizeChanged();

    // --- driven by the director each frame ---
    // Advances timers of the subtree (tree order), then actions of the subtree.
    void updateTimers(double dt);
    void updateActions(double dt);
    // Smallest time until any timer or action of the subtree reaches its next discrete event
    // (a call-back, an end); a large number when nothing is pending.
    double timeToNextEvent() const;
    // Smallest time until any timer fires or any action changes its target (0 while something
    // animates); a large number when nothing is pending.
    double timeToNextChange() const;
    // True when the subtree has any running action or pending timer.
    bool hasPendingWork() const;

    // The director brackets the updates of each step with these: actions and timers started by
    // call-backs during the updates first advance in the next step, so their time counts from the
    // moment the call-back stands for (the end of the step).
    static void beginStep();
    static void endStep();

private:
    struct Timer {
        std::string key;
        double remaining;
        std::function<void()> fn;
        uint64_t step;  // the step in which it was armed
    };
    struct RunningAction {
        ActionPtr action;
        uint64_t step;  // the step in which it was run
    };
    void sortChildren();
    // Adds delta to the pending count of this node and its ancestors.
    void addPending(long delta);
    // This node's children that have timers or actions in their subtrees, for the per-frame walks.
    std::vector<NodePtr> busyChildren() const;

    Node* parent_ = nullptr;
    std::vector<NodePtr> children_;
    std::vector<RunningAction> actions_;
    std::vector<Timer> timers_;
    TouchListenerPtr touchListener_;
    KeyListenerPtr keyListener_;
    std::string name_;
    int localZOrder_ = 0;
    unsigned arrival_ = 0;  // insertion order among siblings, for stable depth sorting
    unsigned nextArrival_ = 0;
    // Timers and actions of this node and its whole subtree: the per-frame walks skip subtrees
    // without any.
    size_t pendingInTree_ = 0;
    Vec2 position_;
    Vec2 anchor_;
    float scaleX_ = 1.f, scaleY_ = 1.f;
    float rotation_ = 0.f;
    bool visible_ = true;
    bool running_ = false;
    bool transitionFinished_ = false;  // onEnterTransitionDidFinish ran since onEnter
    uint8_t opacity_ = 255;
    Color3B color_;
    Size contentSize_;
};

}  // namespace engine
