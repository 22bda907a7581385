// The software renderer's own pixel work: blending rounds each channel exactly, in the four-pixel
// runs and the single pixels after them alike; fills and copies stay inside their rectangle; only
// formats that keep ARGB8888's colour bits are composed into; the eight-pixel lanes blend as the
// four-pixel ones do.
#include "engine/backend/Canvas.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/backend/PixelLanes.h"

using namespace engine;

namespace {

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// (s * a + d * (255 - a)) / 255 rounded, each channel; the result opaque.
uint32_t expectedOver(uint32_t s, uint32_t d) {
    const double a = double(s >> 24);
    uint32_t out = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const double sc = double((s >> shift) & 0xFF), dc = double((d >> shift) & 0xFF);
        out |= uint32_t(std::lround((sc * a + dc * (255.0 - a)) / 255.0)) << shift;
    }
    return out;
}

TEST(Canvas, BlendsEveryPixelWithExactRoundingWhateverTheRunLength) {
    // Runs of every kind: all opaque, all clear, mixed, and a tail beyond the last four.
    const std::vector<std::vector<uint32_t>> runs{
        {argb(255, 200, 10, 30), argb(255, 1, 2, 3), argb(255, 90, 90, 90), argb(255, 0, 0, 0)},
        {argb(0, 200, 10, 30), argb(0, 255, 255, 255), argb(0, 1, 2, 3), argb(0, 9, 9, 9)},
        {argb(128, 255, 0, 77), argb(1, 255, 255, 255), argb(254, 3, 250, 128), argb(0, 5, 5, 5),
         argb(255, 17, 34, 51), argb(77, 100, 200, 50), argb(200, 0, 0, 0)},
        {argb(64, 255, 255, 255)},
        // Past eight: the wide lanes' run, then their tail.
        {argb(128, 255, 0, 77), argb(1, 255, 255, 255), argb(254, 3, 250, 128), argb(0, 5, 5, 5),
         argb(255, 17, 34, 51), argb(77, 100, 200, 50), argb(200, 0, 0, 0), argb(2, 9, 8, 7),
         argb(33, 250, 128, 1), argb(255, 1, 1, 1), argb(90, 0, 255, 0)},
    };
    for (const std::vector<uint32_t>& run : runs) {
        for (uint32_t back :
             {argb(255, 10, 63, 49), argb(255, 255, 255, 255), argb(255, 0, 0, 0)}) {
            std::vector<uint32_t> pixels(3 * 16, back);
            const Canvas canvas(pixels.data(), 16, 15, 3);  // a pitch wider than the canvas
            canvas.blend(3, 1, run.data(), int(run.size()), 0);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const size_t x = i % 16, y = i / 16;
                const bool covered = y == 1 && x >= 3 && x < 3 + run.size();
                SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
                if (!covered) {
                    EXPECT_EQ(pixels[i], back);
                } else if ((run[x - 3] >> 24) == 0) {
                    EXPECT_EQ(pixels[i], back) << "a clear pixel leaves what is under it";
                } else {
                    EXPECT_EQ(pixels[i], expectedOver(run[x - 3], back));
                }
            }
        }
    }
}

TEST(Canvas, PixelsWithoutAlphaBitsAreCopiedAsOpaque) {
    const std::vector<uint32_t> opaque{0x00102030u, 0x00405060u, 0x00708090u, 0x00A0B0C0u,
                                       0x00D0E0F0u};
    std::vector<uint32_t> pixels(8, argb(255, 1, 1, 1));
    Canvas(pixels.data(), 8, 8, 1).blend(1, 0, opaque.data(), 5, 0xFF000000u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pixels[1 + i], opaque[i] | 0xFF000000u);
    EXPECT_EQ(pixels[0], argb(255, 1, 1, 1));
    EXPECT_EQ(pixels[6], argb(255, 1, 1, 1));
}

// Random runs of every alpha kind (opaque, clear, between, and groups of eight all one kind, for
// the fast paths), of lengths around the lanes' widths, at every offset into the row, with and
// without kept alpha bits: the wide lanes give the narrow lanes' pixels.
TEST(Canvas, WideLanesBlendAsTheNarrowOnes) {
    if (!lanes::wide()) GTEST_SKIP() << "this CPU has no AVX2";
    std::mt19937 random(17);
    const auto pixel = [&](int kind) {
        const uint32_t colour = random() & 0xFFFFFFu;
        const uint32_t a = kind == 0 ? 255 : kind == 1 ? 0 : random() % 256;
        return a << 24 | colour;
    };
    for (int n : {1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 64, 67}) {
        for (int mix = 0; mix < 12; ++mix) {
            std::vector<uint32_t> from(size_t(n) + 3);
            for (size_t i = 0; i < from.size(); ++i) {
                // Mixes 0 to 2: one kind throughout; 3 to 5: one kind a group of eight; else
                // each pixel its own kind.
                const int kind = mix < 3 ? mix : mix < 6 ? int(i / 8 + mix) % 3 : int(random() % 3);
                from[i] = pixel(kind);
            }
            std::vector<uint32_t> under(size_t(n) + 8);
            for (uint32_t& px : under) px = 0xFF000000u | (random() & 0xFFFFFFu);
            for (int offset : {0, 1, 3}) {
                for (uint32_t bits : {0u, 0xFF000000u}) {
                    SCOPED_TRACE(testing::Message() << "n " << n << ", mix " << mix << ", offset "
                                                    << offset << ", bits " << bits);
                    std::vector<uint32_t> narrow = under, wide = under;
                    lanes::blendNarrow(narrow.data() + 2, from.data() + offset, n, bits);
                    lanes::blendWide(wide.data() + 2, from.data() + offset, n, bits);
                    EXPECT_EQ(wide, narrow);
                }
            }
        }
    }
}

TEST(Canvas, FillsAndCopiesOnlyTheirRectangle) {
    std::vector<uint32_t> a(10 * 8, 7u), b(10 * 8, 9u);
    const Canvas from(a.data(), 10, 10, 8), to(b.data(), 10, 10, 8);
    from.fill({2, 1, 5, 3}, Color3B{0x10, 0x20, 0x30});
    to.copyFrom(from, {3, 2, 6, 4});
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            const bool filled = x >= 2 && x < 7 && y >= 1 && y < 4;
            const bool copied = x >= 3 && x < 9 && y >= 2 && y < 6;
            EXPECT_EQ(a[y * 10 + x], filled ? 0xFF102030u : 7u) << x << "," << y;
            EXPECT_EQ(b[y * 10 + x], copied ? a[y * 10 + x] : 9u) << x << "," << y;
        }
    }
}

TEST(Canvas, ComposesOnlyIntoFormatsThatKeepArgbColourBits) {
    ASSERT_EQ(SDL_Init(0), 0);
    const struct {
        uint32_t format;
        int bits;
        bool composed;
    } cases[] = {{SDL_PIXELFORMAT_ARGB8888, 32, true},
                 {SDL_PIXELFORMAT_RGB888, 32, true},
                 {SDL_PIXELFORMAT_ABGR8888, 32, false},
                 {SDL_PIXELFORMAT_RGB565, 16, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetPixelFormatName(c.format));
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 7, 5, c.bits, c.format);
        ASSERT_NE(s, nullptr);
        const Canvas canvas = Canvas::of(s);
        EXPECT_EQ(bool(canvas), c.composed);
        if (canvas) {
            EXPECT_EQ(canvas.width(), 7);
            EXPECT_EQ(canvas.height(), 5);
            EXPECT_EQ(static_cast<void*>(canvas.row(2)),
                      static_cast<void*>(static_cast<uint8_t*>(s->pixels) + 2 * s->pitch));
        }
        SDL_FreeSurface(s);
    }
    EXPECT_FALSE(Canvas::of(nullptr));
    SDL_Quit();
}

}  // namespace
