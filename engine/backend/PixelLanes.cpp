// The pixel kernels in SSE2's and AVX2's lanes. The AVX2 functions carry the target attribute (the
// rest of the build stays at the baseline), and run only where wide() says the CPU has it.
#include "engine/backend/PixelLanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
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

}  // namespace engine::lanes
