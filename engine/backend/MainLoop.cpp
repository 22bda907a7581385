// The real loop of a window: measured time, one director step a frame, and sleep while idle.
#include "engine/backend/MainLoop.h"

#include <SDL.h>

#include <algorithm>

#include "engine/backend/Window.h"
#include "engine/core/Director.h"

namespace engine {
namespace {

double now() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

}  // namespace

void MainLoop::run() {
    Director& director = Director::shared();
    double last = now();
    while (!director.quitRequested()) {
        if (director.isPaused()) {  // in the background: no frames until the app comes back
            window_.waitEvents(kIdleWake);
            last = now();
            continue;
        }
        bool changed = window_.pollEvents() || framesDrawn_ == 0;
        if (!changed && !director.hasPendingWork()) {
            ++idleWaits_;
            changed = window_.waitEvents(std::min(director.timeToNextEvent(), kIdleWake));
            if (!changed && !director.hasPendingWork()) continue;
            last = now() - director.getAnimationInterval();  // the idle time animated nothing
        }
        if (director.quitRequested()) break;
        const double frameStart = now();
        const double dt = std::clamp(frameStart - last, 0.0, kMaxStep);
        last = frameStart;
        director.step(dt);
        ++framesDrawn_;
        const double spare = director.getAnimationInterval() - (now() - frameStart);
        if (spare > 0.001) SDL_Delay(static_cast<Uint32>(spare * 1000.0));
    }
}

}  // namespace engine
