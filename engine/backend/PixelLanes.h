// Runs of pixels worked on in vector lanes for Canvas and SpriteRaster: four pixels at a time
// with SSE2 (the x86-64 baseline; plain code without it) and, where the CPU has AVX2 (asked once
// at run time), eight. Both widths give the same pixels; each kernel's two widths are declared
// here so that they can be compared.
#pragma once

#include <cstdint>

#include "engine/backend/SpriteRaster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::lanes {

constexpr int kFixedShift = 16;  // texel positions in 16.16 fixed point
constexpr int64_t kOne = int64_t(1) << kFixedShift;

// a * (256 - f) + b * f over 256 for the four channels of two pixels, f in 0..255; two channels
// at a time, each in its own 16 bits.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

// Colour and alpha modulated, each channel c * m / 255 rounded.
inline uint32_t modulate(uint32_t px, uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    const auto mul = [](uint32_t c, uint32_t m) {
        const uint32_t t = c * m + 128;
        return (t + (t >> 8)) >> 8;
    };
    return mul(px >> 24, a) << 24 | mul((px >> 16) & 0xFF, r) << 16 |
           mul((px >> 8) & 0xFF, g) << 8 | mul(px & 0xFF, b);
}

#if defined(__SSE2__)
// The modulation of two pixels' channels in 16-bit lanes, in the order of an ARGB8888 pixel's
// bytes in memory: blue, green, red, alpha.
inline __m128i modulationOf(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return _mm_set_epi16(short(a), short(r), short(g), short(b), short(a), short(r), short(g),
                         short(b));
}

// Channels in 16-bit lanes times `mod` over 255, rounded: the same sums as modulate().
inline __m128i modulated(__m128i x, __m128i mod) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, mod), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// x * (256 - f) + y * f over 256 in each 16-bit lane: lerp()'s sums, for channels in 16 bits.
inline __m128i lerpLanes(__m128i x, __m128i y, __m128i f) {
    const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, g), _mm_mullo_epi16(y, f)), 8);
}
#endif

// Whether this CPU runs the wide kernels (AVX2).
bool wide();

// n pixels of `from` (ARGB8888, not premultiplied; `opaqueBits` or-ed into each) blended over
// `to`: each channel (s * a + d * (255 - a)) / 255, rounded; opaque ones copied, clear ones
// skipped.
void blendNarrow(uint32_t* to, const uint32_t* from, int n, uint32_t opaqueBits);
void blendWide(uint32_t* to, const uint32_t* from, int n, uint32_t opaqueBits);
inline void blend(uint32_t* to, const uint32_t* from, int n, uint32_t opaqueBits) {
    wide() ? blendWide(to, from, n, opaqueBits) : blendNarrow(to, from, n, opaqueBits);
}

// The colour and alpha a run is modulated by (see modulate()); all 255 leaves it as it is.
struct Modulation {
    uint32_t a = 255, r = 255, g = 255, b = 255;
    bool none() const { return (a & r & g & b) == 255; }
};

// n pixels sampled linearly from the picture (the edges repeated) at the texel positions
// u + k * du, v + k * dv (16.16), k in [0, n), each within the picture, then modulated, into
// out[0, n). The wide lanes take eight pixels at a time, each row's two texels in one load.
void bilinearNarrow(const SpriteRaster::Pixels& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                    int n, const Modulation& mod, uint32_t* out);
void bilinearWide(const SpriteRaster::Pixels& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                  int n, const Modulation& mod, uint32_t* out);
inline void bilinear(const SpriteRaster::Pixels& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                     int n, const Modulation& mod, uint32_t* out) {
    wide() ? bilinearWide(src, u, v, du, dv, n, mod, out)
           : bilinearNarrow(src, u, v, du, dv, n, mod, out);
}

#if defined(__SSE2__)
// n pixels mixed across one row of texels (an upright stretch's row, mixed down from two of the
// picture's): pixel k from the texels at[k] and at[k] + 1 weighted 256 - f[k] and f[k], f up to
// 256 (at the row's ends the pair at the end weighted wholly to the end texel), then modulated,
// into out[0, n). lerp()'s and modulate()'s sums; the wide lanes take eight pixels at a time.
void acrossNarrow(const uint32_t* row, const int* at, const int* f, int n, const Modulation& mod,
                  uint32_t* out);
void acrossWide(const uint32_t* row, const int* at, const int* f, int n, const Modulation& mod,
                uint32_t* out);
inline void across(const uint32_t* row, const int* at, const int* f, int n, const Modulation& mod,
                   uint32_t* out) {
    wide() ? acrossWide(row, at, f, n, mod, out) : acrossNarrow(row, at, f, n, mod, out);
}
#endif

}  // namespace engine::lanes
