// The game's window: an SDL2 window with its accelerated renderer; turns mouse, keyboard, resize
// and quit events into the director's touches, back key, frame size and quit request.
#include "engine/backend/Window.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "engine/backend/OffscreenRenderer.h"
#include "engine/backend/SceneRenderer.h"
#include "engine/core/Director.h"

namespace engine {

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
                                     std::shared_ptr<FontCache> fonts, std::string& error) {
    const int w = static_cast<int>(std::lround(sizePx.width));
    const int h = static_cast<int>(std::lround(sizePx.height));
    SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        SDL_DestroyWindow(window);
        return nullptr;
    }
    std::unique_ptr<Window> result(new Window(window, renderer, std::move(fonts)));
    result->updateFrameSize();
    return result;
}

Window::Window(SDL_Window* window, SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts)
    : window_(window), renderer_(renderer), fonts_(fonts),
      scene_(std::make_unique<SceneRenderer>(renderer, fonts)) {}

Window::~Window() {
    scene_.reset();  // its textures belong to the renderer
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

std::string Window::rendererName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "unknown";
}

// The frame is measured in window points, as mouse events are; a high-density output is scaled.
void Window::updateFrameSize() {
    int w = 0, h = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    if (w > 0 && h > 0 && outW > 0 && outH > 0)
        SDL_RenderSetScale(renderer_, float(outW) / float(w), float(outH) / float(h));
    Director::shared().setFrameSize(static_cast<float>(w), static_cast<float>(h));
}

void Window::drawFrame() {
    scene_->draw();
    SDL_RenderPresent(renderer_);
}

bool Window::saveScreenshot(const std::string& pngPath) {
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

bool Window::waitEvents(double seconds) {
    SDL_Event event;
    const int ms = static_cast<int>(std::ceil(std::fmax(seconds, 0.0) * 1000.0));
    if (!SDL_WaitEventTimeout(&event, ms)) return false;
    const bool relevant = handleEvent(event);
    return pollEvents() || relevant;
}

bool Window::handleEvent(const SDL_Event& event) {
    Director& director = Director::shared();
    switch (event.type) {
    case SDL_QUIT:
        director.requestQuit();
        return true;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateFrameSize();
        if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) director.enterBackground();
        if (event.window.event == SDL_WINDOWEVENT_RESTORED) director.enterForeground();
        return event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
               event.window.event == SDL_WINDOWEVENT_EXPOSED;
    case SDL_KEYDOWN:
        if (event.key.keysym.sym != SDLK_ESCAPE || event.key.repeat) return false;
        director.back();
        return true;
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
