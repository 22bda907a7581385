// The real loop of a window: measured time, one director step a frame, and sleep while idle.
#pragma once

#include <cstdint>
#include <cstdio>

namespace engine {

class Window;

class MainLoop {
public:
    // A long pause while animating (a debugger, a dragged window) counts as this much time at most.
    static constexpr double kMaxStep = 0.1;

    explicit MainLoop(Window& window) : window_(window) {}
    // Runs until the director is asked to quit. While something animates, each frame handles
    // input, steps the director by the measured time (which draws what changed) and waits out
    // the rest of the frame interval (two intervals after a frame that changed nothing on screen).
    // Otherwise it sleeps until input, work posted from another thread (which wakes it) or the next
    // timer or end of a wait, and then steps once by the whole time slept before handling the input
    // that woke it.
    void run();
    // Director steps taken; the ones that followed a sleep.
    uint64_t framesDrawn() const { return framesDrawn_; }
    uint64_t idleWaits() const { return idleWaits_; }
    // Writes one line per step to `out` (null: none): the monotonic clock at the step's start and
    // end and the process CPU time (all threads) at both, in milliseconds, and the frames the
    // window has presented so far, for whole-program figures.
    void setFrameLog(std::FILE* out) { frameLog_ = out; }

private:
    // The monotonic clock and the process CPU time, in milliseconds.
    struct Stamp {
        double ms = 0.0;
        double cpuMs = 0.0;
    };
    // Now, when a frame log is kept; zeros otherwise (no clock is read).
    Stamp stampIfLogged() const;
    // Steps the director by dt, counting and logging the step; `since` is when its work began.
    void step(double dt, const Stamp& since);
    Window& window_;
    std::FILE* frameLog_ = nullptr;
    double lastLogFlushMs_ = 0.0;
    uint64_t framesDrawn_ = 0;
    uint64_t idleWaits_ = 0;
};

}  // namespace engine
