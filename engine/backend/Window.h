// The game's window: an SDL2 window with its accelerated renderer; turns mouse, keyboard, resize
// and quit events into the director's touches, back key, frame size and quit request.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Renderer.h"
#include "engine/core/Types.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class FontCache;
class SceneRenderer;

class Window : public Renderer {
public:
    // Chooses SDL's video driver before SDL starts: SDL_VIDEODRIVER when set, else "x11" when
    // DISPLAY is set; false with error "no display" otherwise.
    static bool chooseVideoDriver(std::string& error);
    // Opens a resizable window of sizePx (SDL video must be started) and sets the director's frame
    // size to it; null with error set when it cannot.
    static std::unique_ptr<Window> open(const std::string& title, Size sizePx,
                                        std::shared_ptr<FontCache> fonts, std::string& error);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Draws the director's frame and presents it.
    void drawFrame() override;
    // Draws the current frame once more in software and writes it as PNG.
    bool saveScreenshot(const std::string& pngPath) override;

    // Handles every waiting event; true when any of them changes what is shown.
    bool pollEvents();
    // Waits up to `seconds` for an event and handles it with any others waiting; true when any of
    // them changes what is shown.
    bool waitEvents(double seconds);
    // Passes one event on to the director; true for input, resizing, exposure and quit, false for
    // events that change nothing (a mouse moving with no button held, ...).
    bool handleEvent(const SDL_Event& event);

    SDL_Window* sdlWindow() const { return window_; }
    // The renderer SDL chose ("opengl", "software", ...).
    std::string rendererName() const;

private:
    Window(SDL_Window* window, SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts);
    void updateFrameSize();
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::shared_ptr<FontCache> fonts_;
    std::unique_ptr<SceneRenderer> scene_;
    bool mouseDown_ = false;
};

}  // namespace engine
