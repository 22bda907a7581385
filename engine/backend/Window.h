// The game's window: an SDL2 window drawn by SDL's accelerated renderer or by its software renderer
// on the window's own pixels; turns mouse, keyboard, resize and quit events into the director's
// touches, keys, frame size and quit request. Only what changed is drawn and presented.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/backend/RendererChoice.h"
#include "engine/core/Renderer.h"
#include "engine/core/Types.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace engine {

class FontCache;
class PictureDecoder;
class SceneRenderer;

class Window : public Renderer {
public:
    // The longest a new scene shown without a transition waits for its pictures, in milliseconds.
    static constexpr uint64_t kLongestSceneWait = 250;
    // The smallest window, in points: the design's texts stay readable (at least 0.36 pixels a
    // unit) and every aspect from 1 : 3 to 3 : 1 still fits.
    static constexpr int kMinimumWidth = 360;
    static constexpr int kMinimumHeight = 480;

    // Chooses SDL's video driver before SDL starts: SDL_VIDEODRIVER when set, else "x11" when
    // DISPLAY is set; false with error "no display" otherwise.
    static bool chooseVideoDriver(std::string& error);
    // Opens a resizable window of sizePx (SDL video must be started) with the renderer `mode`
    // leads to (see RendererChoice), logs which one and why, and sets the director's frame size;
    // its pictures are decoded by `pictures` and kept at the size they are drawn at. Null with
    // error set when it cannot.
    static std::unique_ptr<Window> open(const std::string& title, Size sizePx,
                                        std::shared_ptr<FontCache> fonts,
                                        std::shared_ptr<PictureDecoder> pictures,
                                        std::string& error, RendererMode mode = RendererMode::Auto);
    // Wakes a thread sleeping in waitForEvent; callable from any thread.
    static void wake();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Draws what changed in the director's frame and presents only that; nothing when nothing did.
    // Right after a scene change without a transition the last frame stays up (for a quarter of a
    // second at most) until the new scene's pictures are decoded.
    void drawFrame() override;
    bool isReadyToShow(const Node& scene) override;
    bool isWaiting() const override { return waitingSince_ != 0; }
    // Starts decoding a picture a node has been given.
    void prefetch(const std::string& name);
    // Writes the window's pixels, as shown, as PNG.
    bool saveScreenshot(const std::string& pngPath) override;

    // Handles every waiting event; true when any of them changes what is shown.
    bool pollEvents();
    // Sleeps until an event is waiting (a negative time: however long that takes) or the time
    // has passed; the event stays queued. True when one is waiting.
    bool waitForEvent(double seconds);
    // Passes one event on to the director; true for input, resizing, exposure, wake-ups and quit,
    // false for events that change nothing (a mouse moving with no button held, ...).
    bool handleEvent(const SDL_Event& event);

    // After each frame drawn, compare the window's pixels with the whole frame drawn again from
    // scratch, and log each difference (a check of the drawing of changes, for tests).
    void setCheckDrawing(bool on) { checkDrawing_ = on; }
    // Frames presented so far (a frame where nothing changed presents nothing).
    uint64_t framesPresented() const { return presented_; }

    SDL_Window* sdlWindow() const { return window_; }
    // The renderer SDL chose ("opengl", "software", ...).
    std::string rendererName() const;

private:
    Window(SDL_Window* window, SDL_Renderer* renderer, bool software,
           std::shared_ptr<FontCache> fonts, std::shared_ptr<PictureDecoder> pictures);
    void updateFrameSize();
    void outputSize(int& width, int& height) const;
    // The accelerated renderer draws into a texture that keeps the frame between presents.
    bool prepareTarget(int width, int height);
    bool waitingForScene();
    void check(int width, int height);
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool software_;
    std::shared_ptr<FontCache> fonts_;
    std::unique_ptr<SceneRenderer> scene_;
    std::weak_ptr<Node> shownScene_;  // the running scene of the last frame drawn
    uint64_t waitingSince_ = 0;       // SDL ticks; 0: not waiting for a scene's pictures
    SDL_Texture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    bool redrawAll_ = true;    // the window's pixels are lost (a new size, a new target)
    bool presentAll_ = false;  // the window was uncovered: show the whole frame again
    bool mouseDown_ = false;
    bool checkDrawing_ = false;
    int mismatches_ = 0;
    int checked_ = 0;
    uint64_t presented_ = 0;
};

}  // namespace engine
