// Pictures kept stretched for the software renderer: the pixels of the copy sampled where it is
// drawn, whatever the modulation or clipping; bounded in size and in number.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/backend/Canvas.h"
#include "engine/backend/DrawList.h"
#include "engine/backend/ScaledCopies.h"
#include "engine/backend/SpriteRaster.h"

using namespace engine;

namespace {

class ScaledCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(0), 0);
        // The window's own pixel format.
        frame = SDL_CreateRGBSurfaceWithFormat(0, 160, 120, 32, SDL_PIXELFORMAT_RGB888);
        renderer = SDL_CreateSoftwareRenderer(frame);
        ASSERT_NE(renderer, nullptr);
        picture = makePicture(51, 64);
    }
    void TearDown() override {
        SDL_DestroyTexture(picture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(frame);
        SDL_Quit();
    }
    // Colours and alpha varying across the picture, with clear and opaque pixels.
    SDL_Texture* makePicture(int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Uint32 a = x < 4 ? 0 : y > h - 6 ? 255 : (x * 37 + y * 11) % 256;
                px[y * s->pitch / 4 + x] =
                    a << 24 | Uint32(x * 5 % 256) << 16 | Uint32(y * 3 % 256) << 8 | (x ^ y) % 256;
            }
        }
        SDL_Texture* t = SpriteRaster::readableTexture(renderer, s);
        SDL_FreeSurface(s);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        return t;
    }
    std::vector<Uint8> pixels() const {
        const auto* p = static_cast<const Uint8*>(frame->pixels);
        return {p, p + size_t(frame->pitch) * frame->h};
    }
    // Fills the frame, then composes `texture` onto dst with the modulation given, within the
    // clip.
    std::vector<Uint8> draw(SDL_Texture* texture, const SDL_FRect& dst, Uint8 alpha, Uint8 red,
                            const SDL_Rect& clip) {
        const Canvas canvas = Canvas::of(frame);
        canvas.fill(canvas.bounds(), Color3B{10, 63, 49});
        DrawItem item;
        item.texture = texture;
        item.dst = dst;
        item.alpha = alpha;
        item.color = {red, 255, 255};
        const SDL_Rect reach{int(dst.x), int(dst.y), int(dst.w), int(dst.h)}, all = canvas.bounds();
        SDL_IntersectRect(&reach, &all, &item.bounds);
        SpriteRaster raster;
        EXPECT_TRUE(raster.draw(item, clip, canvas));
        return pixels();
    }
    SDL_Surface* frame = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* picture = nullptr;
};

TEST_F(ScaledCopiesTest, ACopyOfTheKeptPictureHasThePixelsOfTheStretchedCopy) {
    ScaledCopies kept(renderer);
    const uint64_t id = newTextureId();
    const SDL_Rect all{0, 0, 160, 120}, changed{10, 5, 100, 80};
    struct Case {
        SDL_FRect dst;
        Uint8 alpha, red;
        SDL_Rect clip;
    };
    const Case cases[] = {
        {{20, 10, 41, 51}, 255, 255, all},  // the pulse at its smallest
        {{21, 11, 46, 58}, 255, 255, all},
        {{5, 3, 77, 96}, 255, 255, all},        // larger than the picture
        {{20, 10, 41, 51}, 128, 200, all},      // faded and tinted
        {{20, 10, 46, 58}, 255, 255, changed},  // cut by a changed rectangle
        {{130, 90, 46, 58}, 255, 255, all},     // reaching past the frame
    };
    const std::vector<Uint8> blank = draw(picture, {0, 0, 0, 0}, 255, 255, all);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dst.x << "," << c.dst.y << " " << c.dst.w << "x"
                                        << c.dst.h << " alpha " << int(c.alpha));
        const std::vector<Uint8> stretched = draw(picture, c.dst, c.alpha, c.red, c.clip);
        kept.at(picture, id, int(c.dst.w), int(c.dst.h));
        SDL_Texture* at = kept.at(picture, id, int(c.dst.w), int(c.dst.h));
        ASSERT_NE(at, nullptr);
        int w = 0, h = 0;
        SDL_QueryTexture(at, nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, int(c.dst.w));
        EXPECT_EQ(h, int(c.dst.h));
        const std::vector<Uint8> copied = draw(at, c.dst, c.alpha, c.red, c.clip);
        EXPECT_TRUE(stretched == copied);
        EXPECT_NE(stretched, blank);
    }
}

// A size is kept from the second time it is asked for (a scale animation's sizes come once each).
TEST_F(ScaledCopiesTest, KeepsASizeAskedForAgainOnceAndWithinItsBounds) {
    ScaledCopies kept(renderer);
    const uint64_t id = newTextureId();
    auto twice = [&](uint64_t of, int w, int h) {
        kept.at(picture, of, w, h);
        return kept.at(picture, of, w, h);
    };
    EXPECT_EQ(kept.at(picture, id, 41, 51), nullptr);
    SDL_Texture* small = kept.at(picture, id, 41, 51);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(kept.at(picture, id, 41, 51), small);
    EXPECT_NE(twice(id, 42, 51), small);
    EXPECT_NE(twice(newTextureId(), 41, 51), small);  // another picture

    EXPECT_EQ(twice(id, 129, 128), nullptr);  // too large to keep
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
    EXPECT_EQ(twice(id, 30, 30), nullptr);  // sampled at the nearest texel: cheap where drawn
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeLinear);

    // Sixteen of the largest nearly fill it: the least recently used go first.
    const uint64_t large = newTextureId();
    for (int i = 0; i < 16; ++i) ASSERT_NE(twice(large, 128 - i, 128), nullptr);
    SDL_Texture* first = kept.at(picture, large, 128, 128);  // used again: kept
    EXPECT_NE(twice(large, 100, 100), nullptr);
    EXPECT_EQ(kept.at(picture, large, 128, 128), first);
    EXPECT_NE(kept.at(picture, id, 42, 51), nullptr);
    EXPECT_EQ(kept.at(picture, id, 41, 51), nullptr);  // the least recently used: forgotten

    // Sizes seen once are remembered up to a bound too.
    for (int i = 0; i < int(ScaledCopies::kMaxSizes); ++i)
        kept.at(picture, id, 10 + i % 100, 1 + i / 100);
    EXPECT_EQ(kept.at(picture, large, 128, 128), nullptr);
}

}  // namespace
