// The software renderer's own fills, copies and blends into 32-bit pixels, four pixels at a time
// with SSE2.
#include "engine/backend/Canvas.h"

#include <SDL_pixels.h>
#include <SDL_surface.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;

// (s * a + d * (255 - a)) / 255 for each channel, rounded.
inline uint32_t over(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24, b = 255 - a;
    const auto mix = [&](int shift) {
        const uint32_t t = ((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * b + 128;
        return ((t + (t >> 8)) >> 8) << shift;
    };
    return kOpaque | mix(16) | mix(8) | mix(0);
}

#if defined(__SSE2__)
// over() for two pixels whose channels sit in 16-bit lanes.
inline __m128i overPair(__m128i s, __m128i d) {
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i b = _mm_sub_epi16(_mm_set1_epi16(255), a);
    const __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, b)),
                                    _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}
#endif

}  // namespace

bool Canvas::keepsArgbColours(uint32_t format) {
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    return SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) && bpp == 32 &&
           r == 0x00FF0000u && g == 0x0000FF00u && b == 0x000000FFu;
}

Canvas Canvas::of(SDL_Surface* surface) {
    if (!surface || !surface->pixels || !keepsArgbColours(surface->format->format)) return {};
    return Canvas(static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, surface->w,
                  surface->h);
}

void Canvas::fill(const SDL_Rect& r, Color3B color) const {
    const uint32_t px = kOpaque | uint32_t(color.r) << 16 | uint32_t(color.g) << 8 | color.b;
    for (int y = r.y; y < r.y + r.h; ++y) std::fill_n(row(y) + r.x, r.w, px);
}

void Canvas::copyFrom(const Canvas& from, const SDL_Rect& r) const {
    for (int y = r.y; y < r.y + r.h; ++y)
        std::memcpy(row(y) + r.x, from.row(y) + r.x, size_t(r.w) * 4);
}

void Canvas::blend(int x, int y, const uint32_t* from, int n, uint32_t opaqueBits) const {
    uint32_t* to = row(y) + x;
    int i = 0;
#if defined(__SSE2__)
    const __m128i bits = _mm_set1_epi32(int(opaqueBits)), alpha = _mm_set1_epi32(int(kOpaque));
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i s =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), bits);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha));
        if (opaque == 0xFFFF) {  // four opaque pixels: copied
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), zero)) == 0xFFFF)
            continue;  // four clear ones: nothing
        auto* at = reinterpret_cast<__m128i*>(to + i);
        const __m128i d = _mm_loadu_si128(at);
        const __m128i lo = overPair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = overPair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(at, _mm_or_si128(_mm_packus_epi16(lo, hi), alpha));
    }
#endif
    for (; i < n; ++i) {
        const uint32_t s = from[i] | opaqueBits;
        if (s >= kOpaque) {
            to[i] = s;
        } else if (s >> 24) {
            to[i] = over(s, to[i]);
        }
    }
}

}  // namespace engine
