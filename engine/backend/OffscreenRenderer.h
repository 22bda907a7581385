// Draws the director's frame into a software surface: no window, no display; the same pixels on
// every run, for headless runs, screenshots and golden-image tests.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Renderer.h"
#include "engine/core/Types.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace engine {

class FontCache;
class SceneRenderer;

class OffscreenRenderer : public Renderer {
public:
    // EveryFrame draws at every director step. OnDemand only notes that the frame changed and
    // draws when its pixels are asked for (a screenshot, pixel()): headless runs then cost no
    // drawing, and the picture is the same.
    enum class Drawing { EveryFrame, OnDemand };

    // A surface of the director's frame size; it follows the frame size when that changes.
    explicit OffscreenRenderer(std::shared_ptr<FontCache> fonts, Drawing drawing = Drawing::EveryFrame);
    ~OffscreenRenderer() override;
    OffscreenRenderer(const OffscreenRenderer&) = delete;
    OffscreenRenderer& operator=(const OffscreenRenderer&) = delete;

    void drawFrame() override;
    bool saveScreenshot(const std::string& pngPath) override;

    // The colour of a pixel of the last frame (origin top-left); transparent black outside.
    Color4B pixel(int x, int y);
    int width() const;
    int height() const;
    // The drawing state behind this renderer, for tests and benchmarks.
    SceneRenderer& scene() { return *scene_; }

private:
    void render();
    void renderIfStale();
    void makeSurface(int width, int height);
    void release();
    std::shared_ptr<FontCache> fonts_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    Drawing drawing_;
    bool stale_ = false;
};

}  // namespace engine
