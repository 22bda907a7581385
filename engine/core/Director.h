// The director: runs, replaces, pushes and pops scenes with transitions, steps time, dispatches
// touches and keys, and keeps the design resolution and the view rule.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Key.h"
#include "engine/core/Layer.h"
#include "engine/core/Touch.h"

namespace engine {

class Button;
class Renderer;

struct Transition {
    enum class Kind { None, CrossFade, MoveInRight };
    Kind kind = Kind::None;
    float duration = 0.f;
    static Transition none() { return {}; }
    static Transition crossFade(float s) { return {Kind::CrossFade, s}; }
    static Transition moveInRight(float s) { return {Kind::MoveInRight, s}; }
};

class Director {
public:
    static Director& shared();
    // Back to a fresh state (no scenes, clock at 0); for tests and restarts.
    void reset();

    // --- view ---
    // The design resolution is the size layouts are made for. A frame wider than it keeps the
    // design height and shows more width; a narrower one fits the design width and shows bands
    // above and below the design height, which stays centred. The visible area, where screens lay
    // out, is therefore always designHeight tall and at least designWidth wide, and the whole
    // design lies inside the frame at every aspect.
    void setDesignResolution(float width, float height);
    // A new frame size; when it differs, every scene that may be drawn (the stack, the outgoing
    // one, those waiting to come in) hears onFrameSizeChanged.
    void setFrameSize(float widthPx, float heightPx);
    Size getFrameSize() const { return frameSize_; }
    Size getVisibleSize() const;
    // The whole frame in design coordinates: the visible area with the bands above and below it.
    Rect getFrameRect() const;
    Size getDesignSize() const { return designSize_; }
    // Frame pixels per design unit.
    float getScaleFactor() const;
    // Pixels per design unit for an output of that many pixels (a renderer's own, which may be
    // denser than the frame's points).
    float scaleFor(float widthPx, float heightPx) const;
    // Converts a point in frame pixels (origin top-left, as windows report) to design coordinates.
    Vec2 frameToDesign(float xPx, float yPx) const;
    // Converts a design point to frame pixels (origin top-left).
    Vec2 designToFrame(const Vec2& p) const;
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }

    // --- scenes ---
    void runWithScene(const ScenePtr& scene);
    // A replacement requested while another is pending wins; the replaced scenes are released.
    void replaceScene(const ScenePtr& scene, Transition t = Transition::none());
    void pushScene(const ScenePtr& scene, Transition t = Transition::none());
    void popScene(Transition t = Transition::none());
    // The scene that is (or becomes, when a transition is under way) the running one.
    ScenePtr getRunningScene() const;
    bool isInTransition() const;
    size_t sceneStackDepth() const { return stack_.size(); }
    // The scenes on the stack, the running one last.
    const std::vector<ScenePtr>& sceneStack() const { return stack_; }
    // Sends the running scene the "finished entering" notification again (the host reward call
    // needs this).
    void resendEnterFinished();
    // The scene currently drawn beneath an incoming one during a transition, for renderers.
    ScenePtr getOutgoingScene() const;
    // Progress 0..1 of the transition under way (1 when none) and its kind.
    float transitionProgress() const;
    Transition::Kind transitionKind() const;

    // --- time ---
    // Runs work posted from other threads, scene changes, timers, then actions, then draws.
    void step(double dt);
    double elapsed() const { return elapsed_; }
    uint64_t frames() const { return frames_; }
    // Time until the next timer or action event in the running scene (or transition end).
    double timeToNextEvent() const;
    // Time until anything changes what is shown: 0 while something animates, a transition runs or
    // work is posted; else the time to the next timer or the end of a wait; a large number when
    // nothing is pending. A frame loop may sleep that long (or until input or posted work).
    double timeToNextChange() const;
    // True when anything would change on the next step (actions, timers, a transition, posted work).
    bool hasPendingWork() const;
    // Queues fn to run on the main thread at the start of the next step. Thread-safe.
    void post(std::function<void()> fn);
    // Called (from the posting thread) after each post, so a sleeping frame loop wakes at once.
    void setWakeHandler(std::function<void()> wake);

    // --- drawing ---
    void setRenderer(std::shared_ptr<Renderer> r) { renderer_ = std::move(r); }
    Renderer* renderer() const { return renderer_.get(); }

    // --- touch (design coordinates); ignored during a transition ---
    // A touch that begins is first told to the running scene's key listeners (onTouch).
    void touchBegan(int id, const Vec2& p);
    void touchMoved(int id, const Vec2& p);
    void touchEnded(int id, const Vec2& p);
    // The enabled button that a touch beginning at p would press, or null when nothing there
    // takes it or something else (another button, a swallowing listener over p) takes it first.
    Button* buttonAt(const Vec2& p) const;

    // --- keys; ignored during a transition ---
    // Delivers a key to the running scene's key listeners, topmost first, until one takes it;
    // true when one did.
    bool keyPressed(const KeyEvent& key);

    // The app going to the background and coming back: the platform reports it here, the handlers
    // (set by the application) decide what it means; pausing stops the frame loop.
    void setLifecycleHandlers(std::function<void()> enterBackground, std::function<void()> enterForeground) {
        onBackground_ = std::move(enterBackground);
        onForeground_ = std::move(enterForeground);
    }
    void enterBackground() { if (onBackground_) onBackground_(); }
    void enterForeground() { if (onForeground_) onForeground_(); }
    // While paused, step() does nothing: no posted work, timers, actions or drawing.
    void setPaused(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }

    // Ends the program's loop at the end of this step.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

private:
    Director();
    // Exits and stops a scene that leaves the stack.
    static void leave(const ScenePtr& scene);
    void runPosted();
    // Carries out queued scene changes until one starts a transition.
    void applyRequests();
    void advanceTransition(double dt);
    // Forgets every claimed touch (a scene change under a finger); pressed buttons let go.
    void cancelTouches();
    // Tells every scene that may be drawn that the frame changed size.
    void notifyFrameSize();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<ScenePtr> stack_;
    std::shared_ptr<Renderer> renderer_;
    Size designSize_{750.f, 1334.f};
    Size frameSize_{640.f, 960.f};
    double interval_ = 1.0 / 60.0;
    double elapsed_ = 0.0;
    uint64_t frames_ = 0;
    bool quitRequested_ = false;
    bool paused_ = false;
    std::function<void()> onBackground_, onForeground_;
};

}  // namespace engine
