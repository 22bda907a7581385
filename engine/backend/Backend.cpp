// Installs the real libraries under the engine: picture sizes, text metrics, a renderer, audio and
// HTTP, either headless (software drawing, no window, no sound device) or in a window.
#include "engine/backend/Backend.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/backend/CurlHttpClient.h"
#include "engine/backend/FontCache.h"
#include "engine/backend/FontMetrics.h"
#include "engine/backend/MixerAudio.h"
#include "engine/backend/OffscreenRenderer.h"
#include "engine/backend/PictureDecoder.h"
#include "engine/backend/SdlImageInfo.h"
#include "engine/backend/Window.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Http.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

struct State {
    bool sdlStarted = false;
    std::shared_ptr<FontCache> fonts;
    std::shared_ptr<PictureDecoder> pictures;
    std::shared_ptr<Window> window;
    std::string error;
};

State& state() {
    static State s;
    return s;
}

// The window's picture decoder: a few threads (never all cores); each picture done wakes the loop.
const std::shared_ptr<PictureDecoder>& windowPictures() {
    State& s = state();
    if (!s.pictures) {
        const int threads =
            std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 4);
        s.pictures = std::make_shared<PictureDecoder>(threads, &Window::wake);
    }
    return s.pictures;
}

// Pictures come and go as blocks of megabytes, on several threads. Left to itself the C library
// raises its threshold for giving such blocks their own mapping and keeps the freed ones in its
// per-thread heaps: 25 MB of a 60 MB game stayed resident that way. A fixed threshold hands every
// large block back to the system when it is freed.
void returnLargeBlocksToTheSystem() {
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// Xlib ends the program with exit() when its display goes away (the X server stopped, the session
// ended). Destroying the window then would wait forever, at full CPU, for the server to answer:
// a window still open at exit is left to the system, with everything else torn down as usual.
void leaveAnOpenWindowAtExit() {
    static const bool registered =
        std::atexit([] {
            State& s = state();
            if (!s.window) return;
            logError(
                "window: the program ends with its window open (the display went away?); the "
                "window is left to the system");
            new std::shared_ptr<Window>(s.window);  // held to the end
        }) == 0;
    (void)registered;
}

// The game takes no text input, so the compose table libX11's input method reads while SDL starts
// (10 ms of it in a UTF-8 locale) is of no use; a user's own choice of table is kept.
void skipTheComposeTable() { setenv("XCOMPOSEFILE", "/dev/null", 0); }

bool startSdl(Uint32 subsystems) {
    State& s = state();
    returnLargeBlocksToTheSystem();
    if (SDL_Init(subsystems) != 0) {
        s.error = std::string("cannot start SDL: ") + SDL_GetError();
        return false;
    }
    s.sdlStarted = true;
    return true;
}

// What both modes share: picture sizes, text metrics and the HTTP client.
void installCommon() {
    State& s = state();
    s.fonts = std::make_shared<FontCache>();
    Resources::shared().setImageInfo(std::make_shared<SdlImageInfo>());
    Resources::shared().setTextMetrics(std::make_shared<FontMetrics>(s.fonts));
    HttpClient::setShared(std::make_shared<CurlHttpClient>());
}

}  // namespace

bool Backend::startHeadless(Size framePx, std::shared_ptr<Audio> audio) {
    state().error.clear();
    if (!startSdl(0)) return false;
    installCommon();
    Director::shared().setFrameSize(framePx.width, framePx.height);
    Director::shared().setRenderer(
        std::make_shared<OffscreenRenderer>(state().fonts, OffscreenRenderer::Drawing::OnDemand));
    Audio::setShared(audio ? std::move(audio) : std::make_shared<NullAudio>());
    return true;
}

bool Backend::startWindow(const std::string& title, Size framePx, RendererMode mode) {
    State& s = state();
    s.error.clear();
    if (!Window::chooseVideoDriver(s.error)) return false;
    skipTheComposeTable();
    if (!startSdl(SDL_INIT_VIDEO)) return false;
    installCommon();
    std::unique_ptr<Window> window =
        Window::open(title, framePx, s.fonts, windowPictures(), s.error, mode);
    if (!window) {
        shutdown();
        return false;
    }
    s.window = std::move(window);
    Director::shared().setRenderer(s.window);
    leaveAnOpenWindowAtExit();
    Director::shared().setWakeHandler(&Window::wake);
    Resources::shared().setPictureListener(
        [](const std::string& name) { state().window->prefetch(name); });
    Audio::setShared(std::make_shared<MixerAudio>());
    return true;
}

void Backend::decodeAhead(const std::string& fullPath, Size framePx) {
    // The scale the window's pictures will be kept at (TextureCache::setScale).
    const float scale =
        Director::shared().scaleFor(static_cast<float>(std::lround(framePx.width)),
                                    static_cast<float>(std::lround(framePx.height)));
    windowPictures()->request(fullPath, scale > 0.f && scale < 1.f ? scale : 1.f);
}

Window* Backend::window() { return state().window.get(); }

void Backend::shutdown() {
    State& s = state();
    Director::shared().setRenderer(nullptr);
    Director::shared().setWakeHandler(nullptr);
    Resources::shared().setPictureListener(nullptr);
    s.window.reset();
    s.pictures.reset();
    Audio::setShared(std::make_shared<NullAudio>());
    HttpClient::setShared(std::make_shared<OfflineHttpClient>());
    Resources::shared().setImageInfo(nullptr);
    Resources::shared().setTextMetrics(nullptr);
    s.fonts.reset();
    if (s.sdlStarted) {
        SDL_Quit();
        s.sdlStarted = false;
    }
}

const std::string& Backend::error() { return state().error; }

}  // namespace engine
