// Copies composed by SpriteRaster onto a canvas: the pixels of SDL's own software copy but for
// rounding, the same pixels however the copy is cut by clip rectangles, and nothing drawn from a
// texture it cannot read; the wide lanes sample the narrow lanes' pixels.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/backend/Canvas.h"
#include "engine/backend/DrawList.h"
#include "engine/backend/PixelLanes.h"
#include "engine/backend/SpriteRaster.h"

using namespace engine;

namespace {

constexpr int kFrameW = 160, kFrameH = 120;
constexpr Uint8 kBackR = 10, kBackG = 63, kBackB = 49;

struct Case {
    const char* name;
    SDL_FRect dst;
    float angle;
    bool mirrored;
    Color3B color;
    Uint8 alpha;
    bool smooth;
    bool sharp;  // a picture of hard edges (text-like) instead of soft shading
};

class SpriteRasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(0), 0);
        // The window's own pixel format.
        frame = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(frame);
        ASSERT_NE(renderer, nullptr);
    }
    void TearDown() override {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(frame);
        SDL_Quit();
    }
    // Soft: a glow, its colours shading across it, fading out to clear edges (a spark, an
    // ember). Sharp: opaque, strokes of one colour on another (a text on its outline).
    static SDL_Surface* makePicture(int w, int h, bool sharp) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                Uint32& p = px[y * s->pitch / 4 + x];
                if (sharp) {
                    p = (x / 3 + y / 4) % 3 == 0 ? SDL_MapRGBA(s->format, 250, 240, 200, 255)
                                                 : SDL_MapRGBA(s->format, 40, 20, 90, 255);
                } else {
                    const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
                    const Uint8 a =
                        Uint8(255 * std::clamp(1.2 - 2.4 * std::hypot(dx, dy), 0.0, 1.0));
                    p = SDL_MapRGBA(s->format, Uint8(90 + 4 * x), Uint8(200 - 3 * y),
                                    Uint8(60 + x + y), a);
                }
            }
        }
        return s;
    }
    std::vector<Uint32> pixels() const {
        std::vector<Uint32> out(size_t(kFrameW) * kFrameH);
        for (int y = 0; y < kFrameH; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(
                static_cast<const Uint8*>(frame->pixels) + y * frame->pitch);
            for (int x = 0; x < kFrameW; ++x) out[size_t(y) * kFrameW + x] = row[x] & 0xFFFFFF;
        }
        return out;
    }
    void clearFrame() {
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, kBackR, kBackG, kBackB, 255);
        SDL_RenderClear(renderer);
    }
    static DrawItem itemOf(const Case& c, SDL_Texture* texture) {
        DrawItem item;
        item.texture = texture;
        item.dst = c.dst;
        item.angle = c.angle;
        item.mirrored = c.mirrored;
        item.color = c.color;
        item.alpha = c.alpha;
        // Every pixel the turned copy may touch, within the frame.
        const float r = std::hypot(c.dst.w, c.dst.h) / 2 + 2;
        const SDL_Rect reach{int(std::floor(c.dst.x + c.dst.w / 2 - r)),
                             int(std::floor(c.dst.y + c.dst.h / 2 - r)), int(2 * r) + 2,
                             int(2 * r) + 2};
        const SDL_Rect whole{0, 0, kFrameW, kFrameH};
        SDL_IntersectRect(&reach, &whole, &item.bounds);
        return item;
    }
    // SDL's own copy, as the scene renderer made it before (upright: SDL_RenderCopyF).
    std::vector<Uint32> drawBySdl(const Case& c, SDL_Surface* picture) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, picture);
        SDL_SetTextureScaleMode(t, c.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(t, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(t, c.alpha);
        clearFrame();
        if (c.angle == 0.f && !c.mirrored) {
            SDL_RenderCopyF(renderer, t, nullptr, &c.dst);
        } else {
            SDL_RenderCopyExF(renderer, t, nullptr, &c.dst, c.angle, nullptr,
                              c.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
        SDL_RenderFlush(renderer);
        SDL_DestroyTexture(t);
        return pixels();
    }
    // SpriteRaster's copy, cut into the clip rectangles given (as a changed rectangle is drawn).
    std::vector<Uint32> drawByRaster(const Case& c, SDL_Surface* picture,
                                     const std::vector<SDL_Rect>& clips) {
        SDL_Texture* t = SpriteRaster::readableTexture(renderer, picture);
        EXPECT_NE(t, nullptr);
        if (!t) return {};
        SDL_SetTextureScaleMode(t, c.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        SpriteRaster raster;
        clearFrame();
        SDL_RenderFlush(renderer);
        const DrawItem item = itemOf(c, t);
        for (const SDL_Rect& clip : clips) EXPECT_TRUE(raster.draw(item, clip, Canvas::of(frame)));
        SDL_DestroyTexture(t);
        return pixels();
    }

    SDL_Surface* frame = nullptr;
    SDL_Renderer* renderer = nullptr;
};

int channelDiff(Uint32 a, Uint32 b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

const Color3B kWhite{};
const Color3B kEmber{255, 140, 60};

const Case kCases[] = {
    // name, dst, angle, mirrored, colour, alpha, smooth, sharp
    {"upright, faded", {40.f, 30.f, 48.f, 48.f}, 0.f, false, kWhite, 128, true, false},
    {"own size, tinted and faded", {41.f, 30.f, 32.f, 32.f}, 0.f, false, kEmber, 128, true, false},
    {"own size, as it is", {41.f, 30.f, 32.f, 32.f}, 0.f, false, kWhite, 255, true, false},
    {"sharp, own size, as it is", {50.f, 31.f, 36.f, 36.f}, 0.f, false, kWhite, 255, false, true},
    {"sharp, own size, faded, nearest",
     {50.f, 31.f, 36.f, 36.f},
     0.f,
     false,
     kWhite,
     77,
     false,
     true},
    {"upright, tinted, nearest", {40.f, 30.f, 48.f, 48.f}, 0.f, false, kEmber, 255, false, false},
    {"quarter turn", {40.f, 30.f, 48.f, 48.f}, 90.f, false, kWhite, 255, true, false},
    {"half turn, faded", {40.f, 30.f, 48.f, 48.f}, 180.f, false, kWhite, 200, true, false},
    {"45 degrees, tinted and faded",
     {50.f, 30.f, 40.f, 40.f},
     45.f,
     false,
     kEmber,
     170,
     true,
     false},
    {"irregular turn, mirrored", {50.f, 30.f, 48.f, 40.f}, 33.7f, true, kWhite, 255, true, false},
    {"mirrored only", {40.f, 30.f, 48.f, 48.f}, 0.f, true, kWhite, 255, true, false},
    {"shrunk, turned, ember", {60.f, 40.f, 19.2f, 19.2f}, 127.f, false, kEmber, 90, true, false},
    {"grown 3x, turned", {30.f, 10.f, 96.f, 96.f}, 300.f, false, kWhite, 255, true, false},
    {"stretched label, faded", {20.f, 50.f, 110.5f, 22.f}, 0.f, false, kWhite, 150, true, false},
    {"shrunk upright, as it is", {40.f, 30.f, 19.f, 23.f}, 0.f, false, kWhite, 255, true, false},
    {"sharp, shrunk upright, tinted",
     {40.f, 30.f, 25.f, 21.f},
     0.f,
     false,
     kEmber,
     255,
     true,
     true},
    {"sharp, turned, nearest", {50.f, 30.f, 48.f, 48.f}, 20.f, false, kWhite, 255, false, true},
    {"sharp, upright, faded", {50.f, 30.f, 48.f, 48.f}, 0.f, false, kEmber, 128, true, true},
    {"cut by the left and top edges",
     {-20.f, -14.f, 48.f, 48.f},
     15.f,
     false,
     kWhite,
     220,
     true,
     false},
    {"cut by the right and bottom edges",
     {130.f, 95.f, 48.f, 48.f},
     250.f,
     true,
     kEmber,
     255,
     true,
     false},
};

// Against SDL's own copy: inside the copy (every pixel two pixels deep into what both drew) at
// most 3 levels apart, a few pixels more on soft pictures where SDL resamples twice (stretch, then
// turn), and what each drew differs only along the outline. A copy both mirrored and turned SDL
// places a fraction of a pixel apart (its mirror in the turned copy): there only the worst
// difference is bounded.
TEST_F(SpriteRasterTest, DrawsThePixelsOfSdlsOwnCopyButForRounding) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* picture = makePicture(c.sharp ? 36 : 32, c.sharp ? 36 : 32, c.sharp);
        const std::vector<Uint32> sdl = drawBySdl(c, picture);
        const std::vector<Uint32> ours = drawByRaster(c, picture, {{0, 0, kFrameW, kFrameH}});
        SDL_FreeSurface(picture);
        ASSERT_EQ(ours.size(), sdl.size());
        const Uint32 back = Uint32(kBackR) << 16 | Uint32(kBackG) << 8 | kBackB;
        const auto drawn = [&](const std::vector<Uint32>& f, int x, int y) {
            return x >= 0 && y >= 0 && x < kFrameW && y < kFrameH &&
                   f[size_t(y) * kFrameW + x] != back;
        };
        long inside = 0, insideOff = 0, covered = 0, onlyOne = 0, onlyOneAwayFromEdge = 0;
        int worst = 0;
        for (int y = 0; y < kFrameH; ++y) {
            for (int x = 0; x < kFrameW; ++x) {
                const size_t i = size_t(y) * kFrameW + x;
                const bool a = drawn(sdl, x, y), b = drawn(ours, x, y);
                covered += a;
                if (a != b) {
                    ++onlyOne;
                    // Near an undrawn pixel of the other frame: on the outline.
                    bool nearEdge = false;
                    for (int dy = -2; dy <= 2 && !nearEdge; ++dy)
                        for (int dx = -2; dx <= 2 && !nearEdge; ++dx)
                            nearEdge = !drawn(a ? sdl : ours, x + dx, y + dy) ||
                                       !drawn(a ? ours : sdl, x + dx, y + dy);
                    onlyOneAwayFromEdge += !nearEdge;
                }
                bool deep = true;
                for (int dy = -2; dy <= 2 && deep; ++dy)
                    for (int dx = -2; dx <= 2 && deep; ++dx)
                        deep = drawn(sdl, x + dx, y + dy) && drawn(ours, x + dx, y + dy);
                if (!deep) continue;
                ++inside;
                const int d = channelDiff(sdl[i], ours[i]);
                worst = std::max(worst, d);
                insideOff += d > 3;
            }
        }
        ASSERT_GT(covered, 100) << "SDL's copy reaches into the frame";
        EXPECT_GT(inside, covered / 4);
        EXPECT_EQ(onlyOneAwayFromEdge, 0);
        EXPECT_LE(onlyOne, covered / 5 + 40) << "drawn by one of them only, along the outline";
        // Soft pictures: single resampling against SDL's two.
        if (!(c.mirrored && c.angle != 0.f)) {
            EXPECT_LE(insideOff, c.sharp ? inside / 4 : inside / 50)
                << "pixels over 3 levels apart inside the copy; the worst " << worst;
        }
        if (!c.sharp) {
            EXPECT_LE(worst, 12);
        }
    }
}

// A frame drawn by changed rectangles has the pixels of the whole frame drawn at once: a copy cut
// by clip rectangles gives the same pixels in each part.
TEST_F(SpriteRasterTest, GivesTheSamePixelsHoweverTheCopyIsCut) {
    const std::vector<SDL_Rect> quarters{{0, 0, 67, 53},
                                         {67, 0, kFrameW - 67, 53},
                                         {0, 53, 67, kFrameH - 53},
                                         {67, 53, kFrameW - 67, kFrameH - 53}};
    const std::vector<SDL_Rect> strips{
        {0, 0, kFrameW, 41}, {0, 41, kFrameW, 1}, {0, 42, kFrameW, kFrameH - 42}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* picture = makePicture(32, 32, c.sharp);
        const std::vector<Uint32> whole = drawByRaster(c, picture, {{0, 0, kFrameW, kFrameH}});
        EXPECT_EQ(drawByRaster(c, picture, quarters), whole);
        EXPECT_EQ(drawByRaster(c, picture, strips), whole);
        SDL_FreeSurface(picture);
    }
}

// Runs sampled linearly across random pictures, from one random texel position inside to
// another (turned, mirrored, upright, along an edge, within half a texel of one), of lengths
// around the lanes' widths, plain and modulated: the wide lanes give the narrow lanes' pixels.
TEST(SpriteRasterLanes, WideLanesSampleAsTheNarrowOnes) {
    if (!lanes::wide()) GTEST_SKIP() << "this CPU has no AVX2";
    const struct {
        const char* name;
        int w, h;
        bool opaque;    // alpha bits not kept
        int alphaKind;  // 0 all opaque, 1 all clear, 2 each its own, 3 opaque or clear
    } pictures[] = {{"soft", 30, 30, false, 2},   {"opaque bits", 33, 17, true, 2},
                    {"clear", 8, 9, false, 1},    {"opaque or clear", 64, 40, false, 3},
                    {"opaque", 12, 70, false, 0}, {"two by two", 2, 2, false, 2},
                    {"one wide", 1, 9, false, 2}, {"one high", 9, 1, true, 2}};
    const lanes::Modulation mods[] = {{}, {128, 255, 255, 255}, {170, 255, 140, 60}, {0, 0, 0, 0}};
    std::mt19937 random(17);
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        const int pitch = p.w + 3;
        std::vector<uint32_t> texels(size_t(pitch) * p.h);
        for (uint32_t& t : texels) {
            const uint32_t a = p.alphaKind == 0   ? 255
                               : p.alphaKind == 1 ? 0
                               : p.alphaKind == 2 ? random() % 256
                                                  : (random() % 2) * 255;
            t = a << 24 | (random() & 0xFFFFFFu);
        }
        const SpriteRaster::Pixels src{texels.data(), pitch, p.w, p.h, p.opaque};
        const int64_t uEnd = int64_t(p.w) << 16, vEnd = int64_t(p.h) << 16;
        // Anywhere inside, or within half a texel of an edge (where the edge texel is repeated).
        const auto position = [&](int64_t end) {
            switch (random() % 4) {
                case 0:
                    return int64_t(random() % (1 << 15));
                case 1:
                    return end - 1 - int64_t(random() % (1 << 15));
                default:
                    return int64_t(random() % uint32_t(end));
            }
        };
        for (int run = 0; run < 400; ++run) {
            const int n = 1 + int(random() % 40);
            const int64_t u = position(uEnd), v = position(vEnd);
            int64_t u1 = position(uEnd), v1 = position(vEnd);
            if (run % 5 == 0) v1 = v;  // upright
            if (run % 7 == 0) u1 = u;  // down a column
            // Truncated steps: every position stays between the two ends.
            const int64_t du = n > 1 ? (u1 - u) / (n - 1) : 0, dv = n > 1 ? (v1 - v) / (n - 1) : 0;
            const lanes::Modulation& mod = mods[size_t(run) % std::size(mods)];
            SCOPED_TRACE(testing::Message() << "u " << u << " v " << v << " du " << du << " dv "
                                            << dv << " n " << n << " mod " << run % 4);
            std::vector<uint32_t> narrow(size_t(n) + 8, 0xDEADBEEFu), wide = narrow;
            lanes::bilinearNarrow(src, u, v, du, dv, n, mod, narrow.data());
            lanes::bilinearWide(src, u, v, du, dv, n, mod, wide.data());
            ASSERT_EQ(wide, narrow);
        }
    }
}

// A stretch's rows mixed across: each pixel from its pair of texels by the sums lerp() and
// modulate() give, weights 0 and 256 included (a row's ends), rows of one texel to many, runs
// around the lanes' widths; the wide lanes give the same pixels.
TEST(SpriteRasterLanes, RowsMixedAcrossTakeTheirPairsSumsInBothWidths) {
    std::mt19937 random(23);
    const lanes::Modulation mods[] = {{}, {128, 255, 255, 255}, {170, 255, 140, 60}, {0, 0, 0, 0}};
    const auto channel = [](uint32_t px, int shift) { return int(px >> shift) & 0xFF; };
    for (const int width : {1, 2, 5, 37, 90}) {
        std::vector<uint32_t> row(size_t(width) + 4);
        for (uint32_t& t : row) t = uint32_t(random());
        for (int run = 0; run < 200; ++run) {
            const int n = 1 + int(random() % 40);
            std::vector<int> at(static_cast<size_t>(n)), f(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) {
                at[size_t(k)] = width < 2 ? 0 : int(random() % uint32_t(width - 1));
                const uint32_t pick = random() % 8;
                f[size_t(k)] = width < 2 || pick == 0 ? 0 : pick == 1 ? 256 : int(random() % 256);
            }
            const lanes::Modulation& mod = mods[size_t(run) % std::size(mods)];
            SCOPED_TRACE(testing::Message()
                         << "width " << width << " n " << n << " mod " << run % 4);
            std::vector<uint32_t> narrow(size_t(n) + 8, 0xDEADBEEFu), wide = narrow;
            lanes::acrossNarrow(row.data(), at.data(), f.data(), n, mod, narrow.data());
            for (int k = 0; k < n; ++k) {
                const uint32_t left = row[size_t(at[size_t(k)])],
                               right = row[size_t(at[size_t(k)]) + 1];
                const int w = f[size_t(k)];
                const int m[] = {int(mod.b), int(mod.g), int(mod.r), int(mod.a)};
                uint32_t expected = 0;
                for (int c = 0; c < 4; ++c) {
                    int v = (channel(left, 8 * c) * (256 - w) + channel(right, 8 * c) * w) >> 8;
                    if (!mod.none()) {
                        const int t = v * m[c] + 128;
                        v = (t + (t >> 8)) >> 8;
                    }
                    expected |= uint32_t(v) << (8 * c);
                }
                ASSERT_EQ(narrow[size_t(k)], expected) << "pixel " << k;
            }
            EXPECT_EQ(narrow[size_t(n)], 0xDEADBEEFu);  // nothing written past the run
            if (!lanes::wide()) continue;
            lanes::acrossWide(row.data(), at.data(), f.data(), n, mod, wide.data());
            ASSERT_EQ(wide, narrow);
        }
    }
}

// A copy larger than the scratch band is drawn band by band: the bands meet without a seam or
// a shift, each pixel within rounding of SDL's own faded, stretched copy.
TEST(SpriteRasterBands, ALargeCopyIsDrawnInBandsThatMeet) {
    ASSERT_EQ(SDL_Init(0), 0);
    const int w = 420, h = 300;
    ASSERT_GT(w * h, 2 * SpriteRaster::kScratchPixels);
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(frame);
    ASSERT_NE(renderer, nullptr);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            static_cast<Uint32*>(picture->pixels)[y * picture->pitch / 4 + x] =
                0xFF000000u | Uint32(3 * x) << 16 | Uint32(5 * y) << 8 | Uint32(2 * (x + y));
    const SDL_FRect dst{4.f, 3.f, 410.f, 290.f};
    const auto drawn = [&](SDL_Texture* t, bool ours) {
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, kBackR, kBackG, kBackB, 255);
        SDL_RenderClear(renderer);
        if (ours) {
            DrawItem item;
            item.texture = t;
            item.dst = dst;
            item.alpha = 150;
            item.bounds = {0, 0, w, h};
            SDL_RenderFlush(renderer);
            SpriteRaster raster;
            EXPECT_TRUE(raster.draw(item, item.bounds, Canvas::of(frame)));
        } else {
            SDL_SetTextureAlphaMod(t, 150);
            SDL_RenderCopyF(renderer, t, nullptr, &dst);
            SDL_RenderFlush(renderer);
        }
        std::vector<Uint32> out(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[size_t(y) * w + x] =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(frame->pixels) +
                                                    y * frame->pitch)[x] &
                    0xFFFFFF;
        SDL_DestroyTexture(t);
        return out;
    };
    const std::vector<Uint32> sdl = drawn(SDL_CreateTextureFromSurface(renderer, picture), false);
    const std::vector<Uint32> ours = drawn(SpriteRaster::readableTexture(renderer, picture), true);
    int worst = 0;
    for (size_t i = 0; i < sdl.size(); ++i) worst = std::max(worst, channelDiff(sdl[i], ours[i]));
    EXPECT_LE(worst, 3);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
    SDL_Quit();
}

// Opaque pictures kept in the target's format (no alpha bits) are read as opaque; a texture made
// by SDL (static, unreadable) draws nothing, and says so.
TEST_F(SpriteRasterTest, ReadsOpaquePicturesAndRefusesUnreadableOnes) {
    SDL_Surface* opaque = SDL_CreateRGBSurfaceWithFormat(0, 20, 20, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(opaque, nullptr, SDL_MapRGBA(opaque->format, 200, 100, 50, 255));
    SDL_Texture* kept = SpriteRaster::readableTexture(renderer, opaque, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(kept, nullptr);
    Uint32 format = 0;
    SDL_QueryTexture(kept, &format, nullptr, nullptr, nullptr);
    EXPECT_EQ(format, Uint32(SDL_PIXELFORMAT_RGB888));
    SDL_Texture* unreadable = SDL_CreateTextureFromSurface(renderer, opaque);
    SDL_FreeSurface(opaque);

    SpriteRaster raster;
    const SDL_Rect all{0, 0, kFrameW, kFrameH};
    clearFrame();
    SDL_RenderFlush(renderer);
    Case c{"", {50.f, 40.f, 20.f, 20.f}, 30.f, false, kWhite, 255, true, false};
    DrawItem item = itemOf(c, unreadable);
    EXPECT_FALSE(raster.draw(item, all, Canvas::of(frame)));
    const std::vector<Uint32> untouched = pixels();
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](Uint32 p) {
        return p == (Uint32(kBackR) << 16 | Uint32(kBackG) << 8 | kBackB);
    }));

    item.texture = kept;
    item.alpha = 128;
    ASSERT_TRUE(raster.draw(item, all, Canvas::of(frame)));
    // The centre: half the picture over half the background (the alpha bits are not read).
    const Uint32 centre = pixels()[size_t(50) * kFrameW + 60];
    EXPECT_LE(channelDiff(centre, Uint32((200 + kBackR) / 2) << 16 |
                                      Uint32((100 + kBackG) / 2) << 8 | (50 + kBackB) / 2),
              2);
    SDL_DestroyTexture(kept);
    SDL_DestroyTexture(unreadable);
}

}  // namespace
