// Draws the director's frame into a software surface: no window, no display; the same pixels on
// every run, for headless runs, screenshots and golden-image tests.
#include "engine/backend/OffscreenRenderer.h"

#include <SDL.h>

#include <cmath>

#include "engine/backend/PngFile.h"
#include "engine/backend/SceneRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"

namespace engine {

// Keeps three things that live and die together: a surface, a software renderer that draws into
// it, and a scene that draws through that renderer. A director step arrives at drawFrame, which
// renders at once or, in OnDemand, only marks the picture stale; saveScreenshot and pixel settle a
// stale picture before they read the surface. Each render first compares the director's frame size
// with the surface and rebuilds all three when they differ.
OffscreenRenderer::OffscreenRenderer(std::shared_ptr<FontCache> fonts, Drawing drawing,
                                     PictureStorage pictures)
    : fonts_(std::move(fonts)), drawing_(drawing), pictures_(std::move(pictures)) {
    const Size frame = Director::shared().getFrameSize();
    makeSurface(static_cast<int>(std::lround(frame.width)), static_cast<int>(std::lround(frame.height)));
}

OffscreenRenderer::~OffscreenRenderer() { release(); }

// Goes from user to used: scene, renderer, then the surface the renderer draws into. The nulls let
// it run again, as makeSurface and the destructor both call it.
void OffscreenRenderer::release() {
    scene_.reset();  // its textures belong to the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

// A frame side beyond this is refused instead of allocated: no screen is that big, and one such
// frame would take gigabytes (or abort the allocator).
constexpr int kLargestSide = 16384;

void OffscreenRenderer::makeSurface(int width, int height) {
    release();
    if (width <= 0 || height <= 0) return;
    if (width > kLargestSide || height > kLargestSide) {
        logError("offscreen: cannot make a %dx%d software renderer: larger than %d pixels a side", width, height,
            kLargestSide);
        return;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    // Catches both failures: without a surface, renderer_ is still null from release().
    if (!renderer_) {
        logError("offscreen: cannot make a %dx%d software renderer: %s", width, height, SDL_GetError());
        release();
        return;
    }
    scene_ = std::make_unique<SceneRenderer>(renderer_, fonts_, pictures_);
    scene_->composeInto(surface_);
    if (drawing_ == Drawing::Changes) scene_->keepResting(surface_->format->format);
}

int OffscreenRenderer::width() const { return surface_ ? surface_->w : 0; }
int OffscreenRenderer::height() const { return surface_ ? surface_->h : 0; }

void OffscreenRenderer::drawFrame() {
    if (drawing_ == Drawing::OnDemand) {
        stale_ = true;
        return;
    }
    render();
}

// Several pixel() calls after one OnDemand step cost a single render.
void OffscreenRenderer::renderIfStale() {
    if (stale_) render();
}

void OffscreenRenderer::render() {
    stale_ = false;
    const Size frame = Director::shared().getFrameSize();
    // Rounds as the constructor does, so a width of 639.6 gives 640 both times and causes no
    // rebuild.
    const int w = static_cast<int>(std::lround(frame.width)), h = static_cast<int>(std::lround(frame.height));
    if (w != width() || h != height()) makeSurface(w, h);
    if (!scene_) return;
    lastDrawn_ = scene_->drawChanges(w, h, drawing_ != Drawing::Changes);
    // SDL may batch draw commands; flushing puts them into the surface, which is read directly.
    SDL_RenderFlush(renderer_);
}

bool OffscreenRenderer::saveScreenshot(const std::string& pngPath) {
    renderIfStale();
    if (!surface_) {
        logError("screenshot: nothing drawn, \"%s\" not written", pngPath.c_str());
        return false;
    }
    return PngFile::save(surface_, pngPath);
}

Color4B OffscreenRenderer::pixel(int x, int y) {
    renderIfStale();
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return {0, 0, 0, 0};
    // The pitch counts bytes and may include padding, so rows are stepped in bytes before the
    // cast: with pitch 400, pixel (3, 2) starts at byte 812.
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
    Color4B c;
    SDL_GetRGBA(v, surface_->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace engine
