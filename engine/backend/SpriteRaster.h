// The software renderer's copies of pictures onto a canvas: at their own size blended as they are;
// turned, mirrored, stretched to a new size, tinted or faded, resampled and modulated first, only
// over the pixels a copy reaches within the clip, into a small scratch band, then blended.
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <vector>

#include "engine/backend/Canvas.h"
#include "engine/backend/DrawList.h"
#include "engine/core/Types.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class SpriteRaster {
public:
    // A picture's pixels, 0xAARRGGBB (`opaque`: the alpha bits are not kept, every pixel counts as
    // opaque).
    struct Pixels {
        const uint32_t* data = nullptr;
        int pitch = 0;  // pixels from one row to the next
        int width = 0, height = 0;
        bool opaque = false;
    };
    // How a picture is copied: onto dst (frame pixels) turned `angle` degrees clockwise about its
    // centre, mirrored left to right first, colour and alpha modulated; sampled linearly (smooth)
    // or at the nearest pixel.
    struct Placement {
        SDL_FRect dst{};
        float angle = 0.f;
        bool mirrored = false;
        Color3B color;
        uint8_t alpha = 255;
        bool smooth = false;
    };
    // The scratch band holds at most this many pixels (128 KiB); a larger area is drawn in
    // bands.
    static constexpr int kScratchPixels = 32 * 1024;

    // Writes the copy's pixels over `area` (frame pixels) into `out` (ARGB8888, not premultiplied,
    // `outPitch` pixels a row): transparent where the copy does not reach. A pixel's value depends
    // only on its place in the frame, never on the area asked for. Returns the smallest rectangle
    // (frame pixels) holding every pixel the picture reaches; empty (w 0) for none.
    static SDL_Rect raster(const Pixels& src, const Placement& placement, const SDL_Rect& area,
                           uint32_t* out, int outPitch);
    // A texture the renderer draws as it would one made by SDL_CreateTextureFromSurface, whose
    // pixels draw() can read: streaming, ARGB8888 (or `opaqueFormat`, when given, for an opaque
    // surface that keeps red, green and blue in the same bits). Null when it cannot be made.
    static SDL_Texture* readableTexture(SDL_Renderer* renderer, SDL_Surface* surface,
                                        uint32_t opaqueFormat = 0);

    // Draws the item over the canvas's pixels within `clip`. False, with nothing drawn, when its
    // texture's pixels cannot be read (not made by readableTexture).
    bool draw(const DrawItem& item, const SDL_Rect& clip, const Canvas& into);

private:
    std::vector<uint32_t> scratch_;
};

}  // namespace engine
