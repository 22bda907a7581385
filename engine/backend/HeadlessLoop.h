// The virtual-clock loop: exactly 1/60 s a frame, as fast as the machine goes, so every run with
// the same seed and input is the same to the frame.
#pragma once

#include <cstdint>

namespace engine {

class HeadlessLoop {
public:
    static constexpr double kFrame = 1.0 / 60.0;

    // Steps n frames, stopping early when the director is asked to quit; the frames stepped.
    uint64_t runFrames(uint64_t n);
    // Steps the frames that make up `seconds` (rounded up to whole frames); the frames stepped.
    uint64_t runFor(double seconds);
    // Steps straight to the next timer or action event (for simulation); false, stepping nothing,
    // when nothing is pending.
    bool jumpToNextEvent();
};

}  // namespace engine
