// Runs of pixels worked on in vector lanes for Canvas and SpriteRaster: four pixels at a time
// with SSE2 (the x86-64 baseline; plain code without it) and, where the CPU has AVX2 (asked once
// at run time), eight. Both widths give the same pixels; each kernel's two widths are declared
// here so that they can be compared.
#pragma once

#include <cstdint>

namespace engine::lanes {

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

}  // namespace engine::lanes
