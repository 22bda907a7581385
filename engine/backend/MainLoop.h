// The real loop of a window: measured time, one director step a frame, and sleep while idle.
#pragma once

#include <cstdint>

namespace engine {

class Window;

class MainLoop {
public:
    // A long pause (a debugger, a dragged window) counts as this much time at most.
    static constexpr double kMaxStep = 0.1;
    // While idle the loop still wakes this often to pick up work posted from other threads.
    static constexpr double kIdleWake = 0.1;

    explicit MainLoop(Window& window) : window_(window) {}
    // Runs until the director is asked to quit. Each frame handles input, steps the director by
    // the measured time (which draws and presents) and waits out the rest of the frame interval.
    // When nothing animates, no timer is due, nothing was posted and no input came, it sleeps
    // until an event or the next deadline instead of drawing the same frame again.
    void run();
    uint64_t framesDrawn() const { return framesDrawn_; }
    uint64_t idleWaits() const { return idleWaits_; }

private:
    Window& window_;
    uint64_t framesDrawn_ = 0;
    uint64_t idleWaits_ = 0;
};

}  // namespace engine
