// The pixel kernels in SSE2's and AVX2's lanes. The AVX2 functions carry the target attribute (the
// rest of the build stays at the baseline), and run only where wide() says the CPU has it.
#include "engine/backend/PixelLanes.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LANTILO_AVX2_LANES 1
#define WIDE __attribute__((target("avx2")))
#endif

namespace engine::lanes {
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

#if defined(LANTILO_AVX2_LANES)
// overPair() for four pixels, two in each 128-bit half.
WIDE inline __m256i overQuad(__m256i s, __m256i d) {
    const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m256i b = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    const __m256i t =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, b)),
                         _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}
#endif

// The four texels around a texel position (the edges repeated) and the point's place between
// them, 0..255 across and down.
struct Taps {
    uint32_t a, b, c, d;  // above left, above right, below left, below right
    uint32_t fx, fy;
};

inline Taps tapsAt(const SpriteRaster::Pixels& src, int64_t u, int64_t v, uint32_t opaqueBits) {
    const int64_t su = u - kOne / 2, sv = v - kOne / 2;
    const int x0 = int(su >> kFixedShift), y0 = int(sv >> kFixedShift);
    // Within the picture u and v lie in [0, size): x0 and y0 in [-1, size - 1].
    const int xa = std::max(x0, 0), xb = std::min(x0 + 1, src.width - 1);
    const uint32_t* above = src.data + ptrdiff_t(std::max(y0, 0)) * src.pitch;
    const uint32_t* below = src.data + ptrdiff_t(std::min(y0 + 1, src.height - 1)) * src.pitch;
    return {above[xa] | opaqueBits, above[xb] | opaqueBits,   below[xa] | opaqueBits,
            below[xb] | opaqueBits, uint32_t(su >> 8) & 0xFF, uint32_t(sv >> 8) & 0xFF};
}

inline uint32_t mixTaps(const Taps& t) {
    return lerp(lerp(t.a, t.b, t.fx), lerp(t.c, t.d, t.fx), t.fy);
}

#if defined(__SSE2__)
// Two pixels at once, each channel in 16 bits: the same sums, shifts and rounding as mixTaps()
// and modulate(), so both give the same pixels.
inline void bilinearPair(const Taps& p, const Taps& q, bool isModulated, __m128i mod,
                         uint32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const auto pair = [&](uint32_t x, uint32_t y) {
        return _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(y), int(x)), zero);
    };
    const auto weights = [](uint32_t f, uint32_t g) {
        const short a = short(f), b = short(g);
        return _mm_set_epi16(b, b, b, b, a, a, a, a);
    };
    const __m128i fx = weights(p.fx, q.fx), fy = weights(p.fy, q.fy);
    __m128i px = lerpLanes(lerpLanes(pair(p.a, q.a), pair(p.b, q.b), fx),
                           lerpLanes(pair(p.c, q.c), pair(p.d, q.d), fx), fy);
    if (isModulated) px = modulated(px, mod);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(px, px));
}
#endif

template <bool Modulated>
void bilinearRun(const SpriteRaster::Pixels& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                 int n, const Modulation& m, uint32_t* out) {
    const uint32_t opaqueBits = src.opaque ? kOpaque : 0u;
    int k = 0;
#if defined(__SSE2__)
    const __m128i mod = modulationOf(m.a, m.r, m.g, m.b);
    for (; k + 1 < n; k += 2, u += 2 * du, v += 2 * dv) {
        bilinearPair(tapsAt(src, u, v, opaqueBits), tapsAt(src, u + du, v + dv, opaqueBits),
                     Modulated, mod, out + k);
    }
#endif
    for (; k < n; ++k, u += du, v += dv) {
        uint32_t px = mixTaps(tapsAt(src, u, v, opaqueBits));
        if constexpr (Modulated) px = modulate(px, m.a, m.r, m.g, m.b);
        out[k] = px;
    }
}

#if defined(LANTILO_AVX2_LANES)
// x * (256 - f) + y * f over 256 in each 16-bit lane (f up to 256): lerpLanes() in AVX2's lanes.
WIDE inline __m256i lerpWide(__m256i x, __m256i y, __m256i f) {
    const __m256i g = _mm256_sub_epi16(_mm256_set1_epi16(256), f);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(x, g), _mm256_mullo_epi16(y, f)),
                             8);
}

// Channels in 16-bit lanes times `mod` over 255, rounded: modulated() in AVX2's lanes.
WIDE inline __m256i modulatedWide(__m256i x, __m256i mod) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, mod), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// A texel coordinate's first texel and weight for eight pixels (s: the position less half a
// texel). A position within half a texel of an edge takes the edge texel wholly: the pair at the
// edge weighted 0 or 256 to it, the same sums as the edge texel taken twice.
struct Axis {
    __m256i first, weight;
};
WIDE inline Axis axisOf(__m256i s, __m256i lastFirst) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i t = _mm256_srai_epi32(s, kFixedShift);
    __m256i f = _mm256_and_si256(_mm256_srli_epi32(s, 8), _mm256_set1_epi32(0xFF));
    f = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, t), f);
    f = _mm256_blendv_epi8(f, _mm256_set1_epi32(256), _mm256_cmpgt_epi32(t, lastFirst));
    return {_mm256_min_epi32(_mm256_max_epi32(t, zero), lastFirst), f};
}

// Eight pixels' 32-bit weights as 16-bit lanes for their channels, in the order unpacking a
// row of eight pixels' bytes puts them: pixels 0, 1, 4, 5 (lo) and 2, 3, 6, 7 (hi).
WIDE inline void channelWeights(__m256i f, __m256i& lo, __m256i& hi) {
    const __m256i twice = _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
    lo = _mm256_unpacklo_epi32(twice, twice);
    hi = _mm256_unpackhi_epi32(twice, twice);
}

// The texel pairs of a row at eight pixels' offsets (one 64-bit load a pair; AVX2's gathers were
// slower here), taken apart into the left and the right texels of pixels 0 to 7.
WIDE inline void texelPairs(const uint32_t* row, const int* at, __m256i bits, __m256i& left,
                            __m256i& right) {
    const auto two = [&](int i, int j) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[i])),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[j])));
    };
    // Pixels 0, 1, 4, 5 and 2, 3, 6, 7: taking the texels of the pairs apart puts them in order.
    const __m256 p =
        _mm256_castsi256_ps(_mm256_or_si256(_mm256_set_m128i(two(4, 5), two(0, 1)), bits));
    const __m256 q =
        _mm256_castsi256_ps(_mm256_or_si256(_mm256_set_m128i(two(6, 7), two(2, 3)), bits));
    left = _mm256_castps_si256(_mm256_shuffle_ps(p, q, 0x88));
    right = _mm256_castps_si256(_mm256_shuffle_ps(p, q, 0xDD));
}

// Four pixels mixed from their four texels' channels (16-bit lanes), then modulated: the sums
// of bilinearPair().
template <bool Modulated>
WIDE inline __m256i mixQuad(__m256i a, __m256i b, __m256i c, __m256i d, __m256i fx, __m256i fy,
                            __m256i mod) {
    const __m256i px = lerpWide(lerpWide(a, b, fx), lerpWide(c, d, fx), fy);
    return Modulated ? modulatedWide(px, mod) : px;
}

template <bool Modulated>
WIDE void bilinearRunWide(const SpriteRaster::Pixels& src, int64_t u, int64_t v, int64_t du,
                          int64_t dv, int n, const Modulation& m, uint32_t* out) {
    // Positions in 32 bits: within the picture they fit, and the sums wrap as the 64-bit ones.
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i su = _mm256_add_epi32(_mm256_set1_epi32(int32_t(u - kOne / 2)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(du))));
    __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(int32_t(v - kOne / 2)),
                                  _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(dv))));
    const __m256i stepU = _mm256_set1_epi32(int32_t(8 * du)),
                  stepV = _mm256_set1_epi32(int32_t(8 * dv));
    const __m256i lastX = _mm256_set1_epi32(src.width - 2),
                  lastY = _mm256_set1_epi32(src.height - 2);
    const __m256i pitch = _mm256_set1_epi32(src.pitch);
    const __m256i bits = _mm256_set1_epi32(int(src.opaque ? kOpaque : 0u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i mod = _mm256_broadcastsi128_si256(modulationOf(m.a, m.r, m.g, m.b));
    const uint32_t *above = src.data, *below = src.data + src.pitch;
    for (int k = 0; k < n; k += 8) {
        const Axis x = axisOf(su, lastX), y = axisOf(sv, lastY);
        su = _mm256_add_epi32(su, stepU), sv = _mm256_add_epi32(sv, stepV);
        alignas(32) int at[8];  // the pairs' offsets in their rows
        _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                           _mm256_add_epi32(_mm256_mullo_epi32(y.first, pitch), x.first));
        __m256i a, b, c, d;
        texelPairs(above, at, bits, a, b);
        texelPairs(below, at, bits, c, d);
        __m256i fxLo, fxHi, fyLo, fyHi;
        channelWeights(x.weight, fxLo, fxHi);
        channelWeights(y.weight, fyLo, fyHi);
        const __m256i lo = mixQuad<Modulated>(
            _mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero),
            _mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero), fxLo, fyLo, mod);
        const __m256i hi = mixQuad<Modulated>(
            _mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero),
            _mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero), fxHi, fyHi, mod);
        const __m256i px = _mm256_packus_epi16(lo, hi);
        if (k + 8 <= n) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), px);
        } else {
            const __m256i kept = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - k), lane);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + k), kept, px);
        }
    }
}

template <bool Modulated>
WIDE void acrossRunWide(const uint32_t* row, const int* at, const int* f, int n,
                        const Modulation& m, uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256(), lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i mod = _mm256_broadcastsi128_si256(modulationOf(m.a, m.r, m.g, m.b));
    for (int k = 0; k < n; k += 8) {
        const int count = std::min(8, n - k);
        alignas(32) int lastPairs[8], lastWeights[8];
        const int *pairs = at + k, *weights = f + k;
        if (count < 8) {  // the run's last pixels: its last pair repeated, and not stored
            for (int i = 0; i < 8; ++i) {
                lastPairs[i] = at[k + std::min(i, count - 1)];
                lastWeights[i] = f[k + std::min(i, count - 1)];
            }
            pairs = lastPairs, weights = lastWeights;
        }
        __m256i left, right, fLo, fHi;
        texelPairs(row, pairs, zero, left, right);
        channelWeights(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights)), fLo, fHi);
        __m256i lo =
            lerpWide(_mm256_unpacklo_epi8(left, zero), _mm256_unpacklo_epi8(right, zero), fLo);
        __m256i hi =
            lerpWide(_mm256_unpackhi_epi8(left, zero), _mm256_unpackhi_epi8(right, zero), fHi);
        if constexpr (Modulated) lo = modulatedWide(lo, mod), hi = modulatedWide(hi, mod);
        const __m256i px = _mm256_packus_epi16(lo, hi);
        if (count == 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), px);
        } else {
            const __m256i kept = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), lane);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(out + k), kept, px);
        }
    }
}
#endif

}  // namespace

bool wide() {
#if defined(LANTILO_AVX2_LANES)
    static const bool hasAvx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return hasAvx2;
#else
    return false;
#endif
}

void blendNarrow(uint32_t* to, const uint32_t* from, int n, uint32_t opaqueBits) {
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

#if defined(LANTILO_AVX2_LANES)
WIDE void blendWide(uint32_t* to, const uint32_t* from, int n, uint32_t opaqueBits) {
    const __m256i bits = _mm256_set1_epi32(int(opaqueBits));
    const __m256i alpha = _mm256_set1_epi32(int(kOpaque)), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i s =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)), bits);
        const __m256i a = _mm256_and_si256(s, alpha);
        auto* at = reinterpret_cast<__m256i*>(to + i);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, alpha)) == -1) {  // eight opaque: copied
            _mm256_storeu_si256(at, s);
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, zero)) == -1) continue;  // eight clear
        const __m256i d = _mm256_loadu_si256(at);
        const __m256i lo = overQuad(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        const __m256i hi = overQuad(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        _mm256_storeu_si256(at, _mm256_or_si256(_mm256_packus_epi16(lo, hi), alpha));
    }
    blendNarrow(to + i, from + i, n - i, opaqueBits);
}
#else
void blendWide(uint32_t* to, const uint32_t* from, int n, uint32_t opaqueBits) {
    blendNarrow(to, from, n, opaqueBits);
}
#endif

void bilinearNarrow(const SpriteRaster::Pixels& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                    int n, const Modulation& mod, uint32_t* out) {
    mod.none() ? bilinearRun<false>(src, u, v, du, dv, n, mod, out)
               : bilinearRun<true>(src, u, v, du, dv, n, mod, out);
}

#if defined(LANTILO_AVX2_LANES)
WIDE void bilinearWide(const SpriteRaster::Pixels& src, int64_t u, int64_t v, int64_t du,
                       int64_t dv, int n, const Modulation& mod, uint32_t* out) {
    // Pictures one texel wide or high have no pair of texels to load together.
    if (src.width < 2 || src.height < 2) return bilinearNarrow(src, u, v, du, dv, n, mod, out);
    mod.none() ? bilinearRunWide<false>(src, u, v, du, dv, n, mod, out)
               : bilinearRunWide<true>(src, u, v, du, dv, n, mod, out);
}
#else
void bilinearWide(const SpriteRaster::Pixels& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                  int n, const Modulation& mod, uint32_t* out) {
    bilinearNarrow(src, u, v, du, dv, n, mod, out);
}
#endif

#if defined(__SSE2__)
void acrossNarrow(const uint32_t* row, const int* at, const int* f, int n, const Modulation& mod,
                  uint32_t* out) {
    const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi16(256);
    const __m128i m = modulationOf(mod.a, mod.r, mod.g, mod.b);
    const bool modulate = !mod.none();
    for (int k = 0; k < n; ++k) {
        const __m128i pair =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + at[k])), zero);
        const __m128i fw = _mm_set1_epi16(short(f[k]));
        const __m128i w = _mm_mullo_epi16(pair, _mm_unpacklo_epi64(_mm_sub_epi16(all, fw), fw));
        __m128i px = _mm_srli_epi16(_mm_add_epi16(w, _mm_srli_si128(w, 8)), 8);
        if (modulate) px = modulated(px, m);
        out[k] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(px, px)));
    }
}

#if defined(LANTILO_AVX2_LANES)
WIDE void acrossWide(const uint32_t* row, const int* at, const int* f, int n, const Modulation& mod,
                     uint32_t* out) {
    mod.none() ? acrossRunWide<false>(row, at, f, n, mod, out)
               : acrossRunWide<true>(row, at, f, n, mod, out);
}
#else
void acrossWide(const uint32_t* row, const int* at, const int* f, int n, const Modulation& mod,
                uint32_t* out) {
    acrossNarrow(row, at, f, n, mod, out);
}
#endif
#endif

}  // namespace engine::lanes
