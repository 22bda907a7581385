// The software renderer's own fills, copies and blends into 32-bit pixels (blended in vector
// lanes).
#include "engine/backend/Canvas.h"

#include <SDL_pixels.h>
#include <SDL_surface.h>

#include <algorithm>
#include <cstring>

#include "engine/backend/PixelLanes.h"

namespace engine {
namespace {

// Writes opaque fills, row copies and blends straight into 32-bit surface memory. A canvas only
// points at the pixels, so the surface must outlive it. Rectangles are used as given, so callers
// clip them to the canvas first.
constexpr uint32_t kOpaque = 0xFF000000u;

}  // namespace

bool Canvas::keepsArgbColours(uint32_t format) {
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    return SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) && bpp == 32 &&
           r == 0x00FF0000u && g == 0x0000FF00u && b == 0x000000FFu;
}

Canvas Canvas::of(SDL_Surface* surface) {
    if (!surface || !surface->pixels || !keepsArgbColours(surface->format->format)) return {};
    // SDL gives the pitch in bytes, four to a pixel: 2560 becomes 640.
    return Canvas(static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w,
                  surface->h);
}

void Canvas::fill(const SDL_Rect& r, Color3B color) const {
    // Red 255, green 128, blue 0 packs to 0xFFFF8000.
    const uint32_t px = kOpaque | uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b;
    for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(row(y) + r.x, r.w, px);
}

void Canvas::copyFrom(const Canvas& from, const SDL_Rect& r) const {
    // Copied row by row because the two canvases may differ in pitch.
    for (int y = r.y; y < r.y + r.h; ++y)
        std::memcpy(row(y) + r.x, from.row(y) + r.x, size_t(r.w) * 4);
}

void Canvas::blend(int x, int y, const uint32_t* from, int n, uint32_t opaqueBits) const {
    lanes::blend(row(y) + x, from, n, opaqueBits);
}

}  // namespace engine
