// The game's window: an SDL2 window drawn by SDL's accelerated renderer or by its software renderer
// on the window's own pixels; turns mouse, keyboard, resize and quit events into the director's
// touches, keys, frame size and quit request. Only what changed is drawn and presented.
#include "engine/backend/Window.h"

#include <SDL.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/backend/OffscreenRenderer.h"
#include "engine/backend/PictureDecoder.h"
#include "engine/backend/PngFile.h"
#include "engine/backend/SceneRenderer.h"
#include "engine/backend/SdlKeys.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

Uint32 wakeEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

std::atomic<bool> wakePending{false};  // one wake-up event in the queue is enough

int softwareDriverIndex() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && SDL_strcmp(info.name, "software") == 0)
            return i;
    }
    return -1;
}

// SDL's software renderer on the window's own pixels; without this hint SDL would still present
// them through GL.
SDL_Renderer* makeSoftwareRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, softwareDriverIndex(), 0);
}

}  // namespace

bool Window::chooseVideoDriver(std::string& error) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver) return true;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        return true;
    }
    error = "no display";
    return false;
}

std::unique_ptr<Window> Window::open(const std::string& title, Size sizePx,
                                     std::shared_ptr<FontCache> fonts,
                                     std::shared_ptr<PictureDecoder> pictures, std::string& error,
                                     RendererMode mode) {
    const int w = static_cast<int>(std::lround(sizePx.width));
    const int h = static_cast<int>(std::lround(sizePx.height));
    // Hidden until its renderer is chosen: an accelerated one may have SDL make the window anew.
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    std::optional<RendererChoice> choice = chooseBeforeGl(mode, window);
    SDL_Renderer* renderer = nullptr;
    if (!choice || !choice->software) {
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer && !choice) {
            choice = judgeAccelerated(renderer);
            if (choice->software) {
                SDL_DestroyRenderer(renderer);
                renderer = nullptr;
            }
        } else if (!renderer) {
            choice = RendererChoice{
                true, std::string("software (no accelerated renderer: ") + SDL_GetError() + ")"};
        }
    }
    if (!renderer) renderer = makeSoftwareRenderer(window);
    if (!renderer) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        return nullptr;
    }
    const bool software = isSoftwareRenderer(renderer);
    // Falling back from the GPU is worth a line in a quiet log; what was asked for, or a GPU, is
    // routine.
    log(software && mode == RendererMode::Auto ? LogLevel::Warning : LogLevel::Info, "renderer: %s",
        choice->why.c_str());
    std::unique_ptr<Window> result(
        new Window(window, renderer, software, std::move(fonts), std::move(pictures)));
    SDL_SetWindowMinimumSize(window, kMinimumWidth, kMinimumHeight);
    SDL_ShowWindow(window);
    result->updateFrameSize();
    return result;
}

void Window::wake() {
    if (wakePending.exchange(true)) return;
    SDL_Event e{};
    e.type = wakeEventType();
    if (SDL_PushEvent(&e) < 1) wakePending = false;
}

// Pictures are kept at the size they are drawn at; the software renderer keeps opaque ones in the
// window's own pixel format.
Window::Window(SDL_Window* window, SDL_Renderer* renderer, bool software,
               std::shared_ptr<FontCache> fonts, std::shared_ptr<PictureDecoder> pictures)
    : window_(window), renderer_(renderer), software_(software), fonts_(fonts) {
    wakeEventType();
    SDL_Surface* pixels = software ? SDL_GetWindowSurface(window) : nullptr;
    const Uint32 format = pixels ? pixels->format->format : Uint32(SDL_PIXELFORMAT_ARGB8888);
    scene_ = std::make_unique<SceneRenderer>(
        renderer, fonts, PictureStorage{true, std::move(pictures), pixels ? format : 0, true});
    scene_->keepResting(format);
}

bool Window::isReadyToShow(const Node& scene) { return scene_->isReady(scene); }

void Window::prefetch(const std::string& name) { scene_->pictures().prefetch(name); }

// True (and nothing is drawn) while the scene that has just replaced the shown one without a
// transition waits for its pictures.
bool Window::waitingForScene() {
    ScenePtr running = Director::shared().getRunningScene();
    if (!running || Director::shared().isInTransition() || running == shownScene_.lock())
        return false;
    const uint64_t now = SDL_GetTicks64();
    if (waitingSince_ == 0) waitingSince_ = now;
    if (now - waitingSince_ < kLongestSceneWait && !scene_->isReady(*running)) return true;
    waitingSince_ = 0;
    shownScene_ = running;
    return false;
}

Window::~Window() {
    if (checkDrawing_) {
        logInfo("drawing check: %d frames compared with the whole frame drawn again, %d differed",
                checked_, mismatches_);
    }
    scene_.reset();  // its textures belong to the renderer
    if (target_) SDL_DestroyTexture(target_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

std::string Window::rendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "unknown";
}

// The frame is measured in window points, as mouse events are; drawing is in output pixels.
void Window::updateFrameSize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Director::shared().setFrameSize(static_cast<float>(w), static_cast<float>(h));
    redrawAll_ = true;
    int outW = 0, outH = 0;
    outputSize(outW, outH);
    scene_->sizePictures(outW, outH);  // pictures asked for before the next frame come at this size
}

void Window::outputSize(int& width, int& height) const {
    width = height = 0;
    if (software_) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface) width = surface->w, height = surface->h;
    } else {
        SDL_GetRendererOutputSize(renderer_, &width, &height);
    }
}

bool Window::prepareTarget(int width, int height) {
    if (target_ && targetW_ == width && targetH_ == height) return true;
    if (target_) SDL_DestroyTexture(target_);
    target_ = nullptr;
    if (!SDL_RenderTargetSupported(renderer_)) return false;
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                width, height);
    if (!target_) return false;
    SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    targetW_ = width, targetH_ = height;
    redrawAll_ = true;
    return true;
}

void Window::drawFrame() {
    int width = 0, height = 0;
    outputSize(width, height);
    if (width <= 0 || height <= 0 || waitingForScene()) return;
    if (software_) {
        // The window's surface is made anew when the window is resized.
        scene_->composeInto(SDL_GetWindowSurface(window_));
        const std::vector<SDL_Rect> rects = scene_->drawChanges(width, height, redrawAll_);
        redrawAll_ = false;
        SDL_RenderFlush(renderer_);
        if (checkDrawing_) check(width, height);
        if (presentAll_) {
            SDL_UpdateWindowSurface(window_);
        } else if (!rects.empty()) {
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        }
        if (presentAll_ || !rects.empty()) ++presented_;
        presentAll_ = false;
        return;
    }
    // A back buffer holds nothing once presented: the frame is kept in a target texture, changed
    // where needed and copied out whole. Without targets every frame is drawn whole.
    const bool kept = prepareTarget(width, height);
    if (kept) SDL_SetRenderTarget(renderer_, target_);
    const std::vector<SDL_Rect> rects = scene_->drawChanges(width, height, redrawAll_ || !kept);
    redrawAll_ = false;
    if (kept) {
        if (checkDrawing_) check(width, height);
        SDL_SetRenderTarget(renderer_, nullptr);
    }
    if (rects.empty() && !presentAll_) return;
    presentAll_ = false;
    if (kept) SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    ++presented_;
}

// Reads the frame (the window's pixels or the target), draws it again whole into a scratch
// surface or target of the same format, and compares.
void Window::check(int width, int height) {
    std::vector<Uint32> shown(size_t(width) * height), whole(size_t(width) * height);
    if (software_) {
        SDL_Surface* window = SDL_GetWindowSurface(window_);
        SDL_Surface* scratch = SDL_CreateRGBSurfaceWithFormatFrom(
            whole.data(), width, height, 32, width * 4, window->format->format);
        if (!scratch) return;
        scene_->redrawLast(scratch);
        SDL_FreeSurface(scratch);
        SDL_ConvertPixels(width, height, window->format->format, window->pixels, window->pitch,
                          window->format->format, shown.data(), width * 4);
    } else {
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(),
                             width * 4);
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_Texture* scratch = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_TARGET, width, height);
        if (!scratch) return;
        SDL_SetRenderTarget(renderer_, scratch);
        scene_->redrawLast(nullptr);
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, whole.data(),
                             width * 4);
        SDL_SetRenderTarget(renderer_, previous);
        SDL_DestroyTexture(scratch);
    }
    ++checked_;
    long differ = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        differ += (shown[i] & 0xffffff) != (whole[i] & 0xffffff);
    if (differ == 0) return;
    ++mismatches_;
    logError("drawing check: frame %llu differs from the whole frame drawn again in %ld pixels",
             static_cast<unsigned long long>(Director::shared().frames()), differ);
}

// The window's own pixels, as the player sees them (at the output's pixels); drawn again in
// software only when the renderer keeps no copy of its frame.
bool Window::saveScreenshot(const std::string& pngPath) {
    drawFrame();
    if (software_) {
        SDL_Surface* pixels = SDL_GetWindowSurface(window_);
        if (pixels) return PngFile::save(pixels, pngPath);
    } else if (target_) {
        SDL_Surface* pixels =
            SDL_CreateRGBSurfaceWithFormat(0, targetW_, targetH_, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, target_);
        const bool read =
            pixels && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                           pixels->pixels, pixels->pitch) == 0;
        SDL_SetRenderTarget(renderer_, previous);
        const bool written = read && PngFile::save(pixels, pngPath);
        if (pixels) SDL_FreeSurface(pixels);
        if (read) return written;
    }
    OffscreenRenderer offscreen(fonts_);
    offscreen.drawFrame();
    return offscreen.saveScreenshot(pngPath);
}

bool Window::pollEvents() {
    SDL_Event event;
    bool relevant = false;
    while (SDL_PollEvent(&event)) relevant = handleEvent(event) || relevant;
    return relevant;
}

bool Window::waitForEvent(double seconds) {
    if (seconds < 0.0) return SDL_WaitEvent(nullptr) == 1;
    const double ms = std::ceil(seconds * 1000.0);
    return SDL_WaitEventTimeout(nullptr, ms >= INT_MAX ? INT_MAX : static_cast<int>(ms)) == 1;
}

bool Window::handleEvent(const SDL_Event& event) {
    Director& director = Director::shared();
    if (event.type == wakeEventType()) {
        wakePending = false;
        return true;
    }
    switch (event.type) {
    case SDL_QUIT:
        director.requestQuit();
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateFrameSize();
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) presentAll_ = true;
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) director.enterBackground();
        if (event.window.event == SDL_WINDOWEVENT_RESTORED) director.enterForeground();
        return event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
               event.window.event == SDL_WINDOWEVENT_EXPOSED;
    case SDL_KEYDOWN: {
        KeyEvent key = keyFromSdl(event.key.keysym.sym);
        if (key.key == Key::Unknown) return false;
        key.repeat = event.key.repeat != 0;
        director.keyPressed(key);
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) return false;
        mouseDown_ = true;
        director.touchBegan(0, director.frameToDesign(float(event.button.x), float(event.button.y)));
        return true;
    case SDL_MOUSEMOTION:
        if (!mouseDown_) return false;
        director.touchMoved(0, director.frameToDesign(float(event.motion.x), float(event.motion.y)));
        return true;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_) return false;
        mouseDown_ = false;
        director.touchEnded(0, director.frameToDesign(float(event.button.x), float(event.button.y)));
        return true;
    default:
        return false;
    }
}

}  // namespace engine
