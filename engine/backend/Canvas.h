// 32-bit pixels the software renderer composes a frame into itself: the window's surface, an
// offscreen surface, the resting layer. Red, green and blue sit in ARGB8888's bits; every pixel
// written is opaque.
#pragma once

#include <SDL_rect.h>

#include <cstdint>

#include "engine/core/Types.h"

struct SDL_Surface;

namespace engine {

class Canvas {
public:
    Canvas() = default;
    // `pitch`: pixels from one row to the next.
    Canvas(uint32_t* pixels, int pitch, int width, int height)
        : pixels_(pixels), pitch_(pitch), width_(width), height_(height) {}
    // The surface's pixels; an empty canvas when its format keeps the colours in other bits.
    static Canvas of(SDL_Surface* surface);
    // Whether a 32-bit format keeps red, green and blue in ARGB8888's bits (ARGB8888 itself or its
    // alpha-less twin).
    static bool keepsArgbColours(uint32_t format);

    explicit operator bool() const { return pixels_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    SDL_Rect bounds() const { return {0, 0, width_, height_}; }
    uint32_t* row(int y) const { return pixels_ + ptrdiff_t(y) * pitch_; }

    // Fills r (within the canvas) with one colour.
    void fill(const SDL_Rect& r, Color3B color) const;
    // Copies r from the same place of `from`, a canvas of the same size.
    void copyFrom(const Canvas& from, const SDL_Rect& r) const;
    // Blends n pixels (ARGB8888, not premultiplied; `opaqueBits` or-ed into each, 0xFF000000 for
    // pixels whose alpha bits are not kept) over the row y from x: each channel
    // (s * a + d * (255 - a)) / 255, rounded.
    void blend(int x, int y, const uint32_t* from, int n, uint32_t opaqueBits) const;

private:
    uint32_t* pixels_ = nullptr;
    int pitch_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
