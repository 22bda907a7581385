// Draws the director's frame into a software surface: no window, no display; the same pixels on
// every run, for headless runs, screenshots and golden-image tests.
#pragma once

#include <SDL_rect.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/backend/SceneRenderer.h"
#include "engine/core/Renderer.h"
#include "engine/core/Types.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace engine {

class FontCache;

class OffscreenRenderer : public Renderer {
public:
    // EveryFrame draws the whole frame at every director step. Changes draws only the rectangles
    // that changed since the frame before, as a window does. OnDemand only notes that the frame
    // changed and draws when its pixels are asked for (a screenshot, pixel()): headless runs then
    // cost no drawing, and the picture is the same.
    enum class Drawing { EveryFrame, Changes, OnDemand };

    // A surface of the director's frame size; it follows the frame size when that changes.
    // Pictures are kept as they are unless `pictures` says otherwise (as a window keeps them).
    explicit OffscreenRenderer(std::shared_ptr<FontCache> fonts,
                               Drawing drawing = Drawing::EveryFrame, PictureStorage pictures = {});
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
    SDL_Surface* surface() const { return surface_; }
    // The rectangles the last frame drew (the whole frame unless drawing Changes).
    const std::vector<SDL_Rect>& lastDrawn() const { return lastDrawn_; }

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
    PictureStorage pictures_;
    bool stale_ = false;
    std::vector<SDL_Rect> lastDrawn_;
};

}  // namespace engine
