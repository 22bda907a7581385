// The real loop of a window: measured time, one director step a frame, and sleep while idle.
#include "engine/backend/MainLoop.h"

#include <SDL.h>
#include <time.h>

#include <algorithm>

#include "engine/backend/Window.h"
#include "engine/core/Director.h"
#include "engine/core/Renderer.h"

namespace engine {
namespace {

// Beyond this nothing is pending at all: sleep until an event.
constexpr double kNothingPending = 1e8;

double now() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

double clockMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace

MainLoop::Stamp MainLoop::stampIfLogged() const {
    if (!frameLog_) return {};
    return {clockMs(CLOCK_MONOTONIC), clockMs(CLOCK_PROCESS_CPUTIME_ID)};
}

void MainLoop::step(double dt, const Stamp& since) {
    Director::shared().step(dt);
    ++framesDrawn_;
    if (!frameLog_) return;
    const double endMs = clockMs(CLOCK_MONOTONIC);
    std::fprintf(frameLog_, "%.3f %.3f %.3f %.3f %llu\n", since.ms, endMs, since.cpuMs,
                 clockMs(CLOCK_PROCESS_CPUTIME_ID),
                 static_cast<unsigned long long>(window_.framesPresented()));
    if (endMs - lastLogFlushMs_ < 500.0) return;  // written out twice a second, not at every frame
    std::fflush(frameLog_);
    lastLogFlushMs_ = endMs;
}

void MainLoop::run() {
    Director& director = Director::shared();
    double last = now();
    while (!director.quitRequested()) {
        if (director.isPaused()) {  // in the background: no frames until an event brings it back
            window_.waitForEvent(-1.0);
            window_.pollEvents();
            last = now();
            continue;
        }
        const Stamp start = stampIfLogged();
        const bool input = window_.pollEvents() || framesDrawn_ == 0;
        if (director.quitRequested()) break;
        const double untilChange = director.timeToNextChange();
        if (!input && untilChange > 0.0) {
            ++idleWaits_;
            const bool pending = untilChange < kNothingPending;
            window_.waitForEvent(pending ? std::max(untilChange - (now() - last), 0.0) : -1.0);
            if (!pending) {
                last = now();
                continue;
            }
            // Only timers and waits ran through the sleep: the whole of it counts for them, before
            // the input that ended it is handled (so what that input starts begins afresh).
            const double woke = now();
            step(woke - last, stampIfLogged());
            last = woke;
            continue;
        }
        const double frameStart = now();
        const double dt = std::clamp(frameStart - last, 0.0, kMaxStep);
        last = frameStart;
        const uint64_t shownBefore = window_.framesPresented();
        step(dt, start);
        if (director.timeToNextChange() > 0.0) continue;  // nothing animates: no need to pace
        // A frame that changed nothing on screen is followed an interval later than usual: an idle
        // effect whose pixels move every few frames then wakes the loop half as often, and a change
        // falling in between shows one frame late. Input or a picture done still wakes it at once.
        const Renderer* renderer = director.renderer();
        const bool waiting = renderer && renderer->isWaiting();
        const bool unchanged = !input && window_.framesPresented() == shownBefore;
        const double interval =
            director.getAnimationInterval() * (unchanged && !waiting ? 2.0 : 1.0);
        const double spare = interval - (now() - frameStart);
        if (spare <= 0.001) continue;
        if (waiting || unchanged) {
            window_.waitForEvent(spare);
        } else {
            SDL_Delay(static_cast<Uint32>(spare * 1000.0));
        }
    }
}

}  // namespace engine
