// Pictures and labels as a window keeps them: drawn smaller they are averaged, not picked; above
// one pixel a unit they come from their twins at twice the density; labels are rasterised at the
// frame's pixels. Headless drawing keeps its pixels as they were.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "backend_helpers.h"
#include "engine/backend/FontCache.h"
#include "engine/backend/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"

using namespace engine;
using namespace backend_test;

namespace {

class WindowPicturesTest : public ::testing::Test {
protected:
    WindowPicturesTest() : screen(750, 1334, dir.path()) {}
    // A renderer keeping pictures as a window does (at their drawn size, smooth), or as headless
    // runs do, drawing a scene with one centred sprite of `file` at `scale`.
    std::shared_ptr<OffscreenRenderer> draw(bool asAWindow, const std::string& file, float scale,
                                            Size frame) {
        Director& d = Director::shared();
        d.setFrameSize(frame.width, frame.height);
        auto renderer = std::make_shared<OffscreenRenderer>(
            fontCache(), OffscreenRenderer::Drawing::EveryFrame,
            asAWindow ? PictureStorage{true, nullptr, 0, true} : PictureStorage{});
        d.setRenderer(renderer);
        auto scene = Scene::create();
        auto sprite = Sprite::create(file);
        sprite->setPosition(375.f, 667.f);
        sprite->setScale(scale);
        scene->addChild(sprite);
        d.reset();
        d.runWithScene(scene);
        d.step(0.0);
        return renderer;
    }
    static std::shared_ptr<FontCache> fontCache() {
        static auto fonts = [] {
            auto f = std::make_shared<FontCache>();
            f->setFaceIndex(kCjkFont, kSimplifiedFace);
            return f;
        }();
        return fonts;
    }
    TempDir dir;
    HeadlessScreen screen;
};

TEST_F(WindowPicturesTest, APictureDrawnSmallerIsAveragedInAWindowAndPickedHeadless) {
    // One-pixel stripes: black and white, or opaque blue and clear red.
    writePng(dir.file("stripes.png"), 64, 64, [](int x, int) {
        return x % 2 ? Color4B{255, 255, 255, 255} : Color4B{0, 0, 0, 255};
    });
    writePng(dir.file("edge.png"), 64, 64, [](int x, int) {
        return x % 2 ? Color4B{0, 0, 255, 255} : Color4B{255, 0, 0, 0};
    });
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "headless");
        // Half a pixel a unit: the picture is kept (window) or copied (headless) at half its size.
        auto r = draw(window, "stripes.png", 1.f, {375.f, 667.f});
        int grey = 0, pure = 0;
        for (int x = 180; x < 194; ++x) {
            const Color4B c = r->pixel(x, 333);
            grey += near(c, {128, 128, 128, 255}, 3) ? 1 : 0;
            pure += c.r == 0 || c.r == 255 ? 1 : 0;
        }
        EXPECT_EQ(window ? grey : pure, 14);
        if (!window) continue;
        auto e = draw(true, "edge.png", 1.f, {375.f, 667.f});
        const Color4B c = e->pixel(187, 333);
        EXPECT_LT(c.r, 8) << "clear pixels add no colour: " << describe(c);
        EXPECT_GT(c.b, 110);
    }
}

TEST_F(WindowPicturesTest, AboveOnePixelAUnitAWindowDrawsTheTwinAtTwiceTheDensity) {
    writeSolidPng(dir.file("tile.png"), 10, 10, {200, 0, 0, 255});
    std::filesystem::create_directories(dir.file("2x"));
    writeSolidPng(dir.file("2x/tile.png"), 20, 20, {0, 0, 200, 255});
    writeSolidPng(dir.file("alone.png"), 10, 10, {0, 200, 0, 255});
    const struct {
        Size frame;
        bool window;
        Color4B tile;
    } cases[] = {
        {{750.f, 1334.f}, true, {200, 0, 0, 255}},  // one pixel a unit: the picture itself
        {{600.f, 1067.f}, true, {200, 0, 0, 255}},
        {{1125.f, 2001.f}, true, {0, 0, 200, 255}},
        {{1500.f, 2668.f}, true, {0, 0, 200, 255}},
        {{1500.f, 2668.f}, false, {200, 0, 0, 255}},  // headless keeps its pictures
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << (c.window ? " window" : " headless"));
        auto r = draw(c.window, "tile.png", 1.f, c.frame);
        const float s = Director::shared().getScaleFactor();
        const Color4B at = r->pixel(int(375.f * s), int(c.frame.height - 667.f * s));
        EXPECT_TRUE(near(at, c.tile)) << describe(at);
        const auto& picture = r->scene().pictures().picture("tile.png");
        if (c.window && s > 1.f) {
            EXPECT_EQ(picture.width, int(20 * std::min(s / 2, 1.f)));
        }
        auto lone = draw(c.window, "alone.png", 1.f, c.frame);
        EXPECT_TRUE(
            near(lone->pixel(int(375.f * s), int(c.frame.height - 667.f * s)), {0, 200, 0, 255}))
            << "a picture without a twin is drawn from itself";
    }
}

TEST_F(WindowPicturesTest, AWindowRasterisesLabelsAtItsPixels) {
    for (const float frameScale : {0.5f, 1.f, 2.f}) {
        SCOPED_TRACE(frameScale);
        Director& d = Director::shared();
        d.setFrameSize(750.f * frameScale, 1334.f * frameScale);
        auto renderer =
            std::make_shared<OffscreenRenderer>(fontCache(), OffscreenRenderer::Drawing::EveryFrame,
                                                PictureStorage{true, nullptr, 0, true});
        d.setRenderer(renderer);
        auto scene = Scene::create();
        auto label = Label::create("Stage 12", kCjkFont, 40.f);
        label->setPosition(375.f, 667.f);
        scene->addChild(label);
        d.reset();
        d.runWithScene(scene);
        d.step(0.0);
        const LabelTextureCache::Entry* e = renderer->scene().labels().texture(*label, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_FLOAT_EQ(e->scale, frameScale);
        // Its pixels are the label's size in the frame, whatever the scale.
        EXPECT_NEAR(e->width / frameScale, label->getContentSize().width, 3.f);
        EXPECT_NEAR(e->height / frameScale, label->getContentSize().height, 3.f);
    }
}

}  // namespace
