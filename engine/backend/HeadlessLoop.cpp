// The virtual-clock loop: exactly 1/60 s a frame, as fast as the machine goes, so every run with
// the same seed and input is the same to the frame.
#include "engine/backend/HeadlessLoop.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"

namespace engine {

uint64_t HeadlessLoop::runFrames(uint64_t n) {
    Director& director = Director::shared();
    uint64_t done = 0;
    while (done < n && !director.quitRequested()) {
        director.step(kFrame);
        ++done;
    }
    return done;
}

uint64_t HeadlessLoop::runFor(double seconds) {
    if (!(seconds > 0.0)) return 0;
    // A tolerance keeps 0.5 s at 30 frames despite rounding in seconds * 60.
    return runFrames(static_cast<uint64_t>(std::ceil(seconds / kFrame - 1e-6)));
}

bool HeadlessLoop::jumpToNextEvent() {
    Director& director = Director::shared();
    if (director.quitRequested() || !director.hasPendingWork()) return false;
    director.step(std::max(director.timeToNextEvent(), 0.0));
    return true;
}

}  // namespace engine
