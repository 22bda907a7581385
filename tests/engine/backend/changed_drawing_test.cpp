// Drawing only what changed gives the same pixels as drawing every frame whole, and draws little
// when little changes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "backend_helpers.h"
#include "engine/backend/Damage.h"
#include "engine/backend/FontCache.h"
#include "engine/backend/OffscreenRenderer.h"
#include "engine/core/Actions.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Sprite.h"

using namespace engine;
using namespace backend_test;

namespace {

// Draws one scene with two offscreen renderers, one redrawing just the changed rectangles and one
// redrawing the frame whole, and requires the same bytes in both surfaces. The fixture registers
// the first with the Director, so a step draws through it; stepAndCompare then draws the second by
// hand and returns an empty string when the two agree. The Damage tests need no renderer: they
// hand over item lists and rectangles and check the resulting areas by their coordinates.
long long areaOf(const std::vector<SDL_Rect>& rects) {
    long long a = 0;
    // Overlapping rectangles count twice, so the sum can exceed the pixels covered but not fall
    // short of them.
    for (const SDL_Rect& r : rects) a += static_cast<long long>(r.w) * r.h;
    return a;
}

// A frame drawn by changes next to the same frame drawn whole by a renderer of its own.
class ChangedDrawingTest : public ::testing::Test {
protected:
    // 360 x 640: the height decides the pixels per unit; a narrower frame lets the width decide.
    explicit ChangedDrawingTest(int width = 360, int height = 640)
        : kW(width), kH(height), screen(kW, kH, dir.path()) {
        writePng(dir.file("felt.png"), 1000, 1334, [](int x, int y) {
            return Color4B{uint8_t(20 + x / 8), uint8_t(60 + y / 12), uint8_t(40 + (x ^ y) % 50),
                           255};
        });
        // The three-pixel border has alpha 160, so what lies under it must be drawn again before
        // the tile is; blending it over its own old pixels would give another colour.
        writePng(dir.file("tile.png"), 70, 88, [](int x, int y) {
            const bool edge = x < 3 || y < 3 || x > 66 || y > 84;
            return Color4B{uint8_t(edge ? 90 : 240), uint8_t(edge ? 60 : 230 - y), uint8_t(200 - x),
                           uint8_t(edge ? 160 : 255)};
        });
        writePng(dir.file("glow.png"), 33, 33, [](int x, int y) {
            const int d = (x - 16) * (x - 16) + (y - 16) * (y - 16);
            return Color4B{255, 230, 120, uint8_t(d > 256 ? 0 : 255 - d)};
        });
        fonts = std::make_shared<FontCache>();
        fonts->setFaceIndex(kCjkFont, kSimplifiedFace);
        // Pictures kept at the size they are drawn at, as a window keeps them.
        changes = std::make_shared<OffscreenRenderer>(fonts, OffscreenRenderer::Drawing::Changes,
                                                      PictureStorage{true, nullptr});
        // Font cache and picture storage are set up as for the first renderer, which leaves the
        // drawing mode as the one setting that differs.
        whole = std::make_shared<OffscreenRenderer>(fonts, OffscreenRenderer::Drawing::EveryFrame,
                                                    PictureStorage{true, nullptr});
        Director::shared().setRenderer(changes);
        scene = Scene::create();
    }

    // Steps a frame, draws it whole as well, and says where the two differ.
    std::string stepAndCompare(double dt) {
        // The step must come first: it moves the actions on, and the whole frame is then drawn
        // from the state it left. The other way round, the two surfaces would show different
        // moments.
        Director::shared().step(dt);
        whole->drawFrame();
        SDL_Surface* a = changes->surface();
        SDL_Surface* b = whole->surface();
        int rows = 0, first = -1;
        // Rows are compared one at a time because each surface has its own pitch, and bytes beyond
        // kW * 4 are padding that need not match.
        for (int y = 0; y < kH; ++y) {
            const auto* ra = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
            const auto* rb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
            if (std::memcmp(ra, rb, size_t(kW) * 4) != 0) {
                ++rows;
                if (first < 0) first = y;
            }
        }
        return rows ? std::to_string(rows) + " rows differ, the first at y " + std::to_string(first)
                    : "";
    }

    SpritePtr add(const std::string& file, Vec2 at, const NodePtr& parent = nullptr, int z = 0) {
        auto s = Sprite::create(file);
        s->setPosition(at);
        (parent ? parent : NodePtr(scene))->addChild(s, z);
        return s;
    }

    // A screen like the game's: a background picture, a board of tiles, labels.
    void buildBoard() {
        add("felt.png", {375, 667});
        board = Node::create();
        board->setPosition(30, 200);
        scene->addChild(board);
        // Ten columns by four rows, spaced by the picture's own 70 x 88, so the tiles touch. Tile
        // 13 is column 3, row 1, at 35 + 210 = 245 and 44 + 88 = 132, with neighbours on all
        // sides.
        for (int i = 0; i < 40; ++i)
            tiles.push_back(
                add("tile.png", {35.f + 70.f * (i % 10), 44.f + 88.f * (i / 10)}, board));
        score = Label::create("0", kCjkFont, 48.f);
        score->setPosition(375, 1250);
        scene->addChild(score, 5);
    }

    // A pulsing tile redraws its own area only, however the frame's pixels per unit are decided.
    void expectAPulseDrawsOnlyItsArea() {
        // 0.8 * 1.25 = 1, so the tile is back at its size each second and never outgrows it, which
        // the area limit below relies on.
        tiles[13]->runAction(act::repeatForever(
            act::sequence({act::scaleBy(0.5f, 0.8f), act::scaleBy(0.5f, 1.25f)})));
        // At a scale of 0.48, say, the limit is 41.6 * 50.24, cut to 2089 pixels, against 230400
        // in a 360 x 640 frame.
        const float s = Director::shared().scaleFor(float(kW), float(kH));
        // One tile, with a few pixels of rounding about it.
        const long long tile = static_cast<long long>((70 * s + 8) * (88 * s + 8));
        for (int i = 0; i < 40; ++i) {
            ASSERT_EQ(stepAndCompare(1.0 / 60), "") << "frame " << i;
            EXPECT_LT(areaOf(changes->lastDrawn()), tile) << "frame " << i;
        }
    }

    // Members are built in this order: screen takes kW, kH and the directory's path, so these must
    // stay declared before it.
    const int kW, kH;
    TempDir dir;
    HeadlessScreen screen;
    std::shared_ptr<FontCache> fonts;
    std::shared_ptr<OffscreenRenderer> changes, whole;
    ScenePtr scene;
    NodePtr board;
    std::vector<SpritePtr> tiles;
    LabelPtr score;
};

TEST_F(ChangedDrawingTest, NothingChangedDrawsNothingAndAPulseDrawsOnlyItsArea) {
    buildBoard();
    Director::shared().runWithScene(scene);
    ASSERT_EQ(stepAndCompare(0.0), "");
    EXPECT_EQ(areaOf(changes->lastDrawn()),
              static_cast<long long>(kW) * kH);  // the first frame is whole
    ASSERT_EQ(stepAndCompare(1.0 / 60), "");
    EXPECT_TRUE(changes->lastDrawn().empty());

    expectAPulseDrawsOnlyItsArea();
}

class NarrowChangedDrawingTest : public ChangedDrawingTest {
protected:
    NarrowChangedDrawingTest() : ChangedDrawingTest(240, 640) {}
};

TEST_F(NarrowChangedDrawingTest, APulseDrawsOnlyItsAreaWhenTheWidthDecidesTheScale) {
    buildBoard();
    Director::shared().runWithScene(scene);
    ASSERT_EQ(stepAndCompare(0.0), "");
    expectAPulseDrawsOnlyItsArea();
}

TEST_F(ChangedDrawingTest, EveryKindOfChangeDrawsTheSamePixelsAsTheWholeFrame) {
    buildBoard();
    auto glows = Node::create();
    // Glows lie at 3, the button at 4 and the score at 5, all above the board, so a changed tile
    // can have several layers to draw again over it.
    scene->addChild(glows, 3);
    auto button = Button::create("tile.png");
    button->setPosition(600, 1100);
    scene->addChild(button, 4);
    Director::shared().runWithScene(scene);
    ASSERT_EQ(stepAndCompare(0.0), "");

    // The fixed seed gives the same sequence of changes on each run, so a failing frame can be
    // reproduced.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % unsigned(n)); };
    // One change starts per frame for four seconds, while the actions last 0.15 to 0.4 s, so they
    // can overlap, even on one tile.
    for (int frame = 0; frame < 240; ++frame) {
        switch (pick(12)) {
            case 0:
                tiles[size_t(pick(40))]->runAction(
                    act::moveBy(0.2f, {float(pick(140) - 70), float(pick(180) - 90)}));
                break;
            case 1:
                tiles[size_t(pick(40))]->runAction(act::scaleTo(0.15f, 0.3f + pick(10) / 6.f));
                break;
            case 2:
                tiles[size_t(pick(40))]->runAction(act::rotateBy(0.3f, float(pick(360))));
                break;
            case 3:
                tiles[size_t(pick(40))]->runAction(act::fadeTo(0.2f, uint8_t(pick(256))));
                break;
            case 4:
                tiles[size_t(pick(40))]->setColor({uint8_t(pick(256)), 255, uint8_t(pick(256))});
                break;
            case 5:
                tiles[size_t(pick(40))]->setVisible(pick(3) != 0);
                break;
            case 6:
                tiles[size_t(pick(40))]->setLocalZOrder(pick(3) - 1);
                break;
            case 7:
                score->setString(std::to_string(pick(100000)));
                break;
            // A glow grows and fades for 0.4 s and then removes itself, which covers both the area
            // of a new node and the area left behind by one that is gone.
            case 8: {
                auto g = add("glow.png", {float(pick(750)), float(pick(1334))}, glows);
                g->runAction(
                    act::sequence({act::spawn({act::scaleTo(0.4f, 2.5f), act::fadeOut(0.4f)}),
                                   act::removeSelf()}));
                break;
            }
            case 9:
                board->runAction(act::moveBy(0.25f, {float(pick(40) - 20), 0.f}));
                break;
            case 10:
                button->setBright(pick(2) == 0);
                break;
            case 11:
                // A mirrored tile can cover the same rectangle with other pixels, so comparing
                // bounds alone would miss the change.
                tiles[size_t(pick(40))]->setScale(pick(2) ? -1.f : 1.f, 1.f);
                break;
        }
        ASSERT_EQ(stepAndCompare(1.0 / 60), "") << "frame " << frame;
    }
}

TEST_F(ChangedDrawingTest, SceneChangesAndTransitionsDrawTheSamePixelsAsTheWholeFrame) {
    buildBoard();
    Director::shared().runWithScene(scene);
    ASSERT_EQ(stepAndCompare(0.0), "");
    auto other = Scene::create();
    auto s = Sprite::create("felt.png");
    s->setPosition(375, 667);
    s->setScale(1.2f);
    s->setRotation(10.f);
    other->addChild(s);
    const Transition transitions[] = {Transition::crossFade(0.3f), Transition::moveInRight(0.3f),
                                      Transition::none()};
    for (const Transition& t : transitions) {
        Director::shared().replaceScene(other, t);
        // 24 frames are 0.4 s: about 18 for a 0.3 s transition, the rest for the settled scene
        // after it.
        for (int i = 0; i < 24; ++i) ASSERT_EQ(stepAndCompare(1.0 / 60), "") << "to, frame " << i;
        Director::shared().replaceScene(scene, t);
        for (int i = 0; i < 24; ++i) ASSERT_EQ(stepAndCompare(1.0 / 60), "") << "back, frame " << i;
    }
}

TEST(Damage, ChangedItemsAreFoundByTheNodeThatDrewThem) {
    int a = 0, b = 0, c = 0, d = 0;  // stand-ins for nodes
    // Bounds are dst with two pixels more on each side: x = 100 gives 98 to 122. The items at 10,
    // 100 and 200 stay well apart, so each keeps a rectangle of its own.
    auto item = [](const void* node, float x, uint64_t texture) {
        DrawItem i;
        i.node = node;
        i.textureId = texture;
        i.dst = {x, 10.f, 20.f, 20.f};
        i.bounds = {int(x) - 2, 8, 24, 24};
        return i;
    };
    const DrawList before = {item(&a, 10, 1), item(&b, 100, 2), item(&c, 200, 3)};
    // A moved item yields one rectangle over its old and new bounds: 98 to 122 and 108 to 132 make
    // x 98, width 34. In the reordered list b alone is reported, since a and c still follow one
    // another as before.
    struct Case {
        const char* what;
        DrawList after;
        std::vector<SDL_Rect> expected;
    } cases[] = {
        {"unchanged", before, {}},
        {"one moved", {item(&a, 10, 1), item(&b, 110, 2), item(&c, 200, 3)}, {{98, 8, 34, 24}}},
        {"one removed", {item(&a, 10, 1), item(&c, 200, 3)}, {{98, 8, 24, 24}}},
        {"one added",
         {item(&a, 10, 1), item(&b, 100, 2), item(&c, 200, 3), item(&d, 300, 4)},
         {{298, 8, 24, 24}}},
        {"other picture", {item(&a, 10, 9), item(&b, 100, 2), item(&c, 200, 3)}, {{8, 8, 24, 24}}},
        {"drawn in another order",
         {item(&a, 10, 1), item(&c, 200, 3), item(&b, 100, 2)},
         {{98, 8, 24, 24}}},
    };
    for (Case& t : cases) {
        const std::vector<SDL_Rect> got = Damage::between(before, t.after, 1, 400, 100).rects;
        ASSERT_EQ(got.size(), t.expected.size()) << t.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(SDL_RectEquals(&got[i], &t.expected[i]))
                << t.what << ": " << got[i].x << "," << got[i].y << " " << got[i].w << "x"
                << got[i].h;
        }
    }
}

TEST(Damage, ARectangleGrowsOverAScaledCopyItWouldCutAndStaysInTheFrame) {
    int node = 0;
    DrawItem scaled;
    scaled.node = &node;
    scaled.cutUnsafe = true;
    scaled.bounds = {50, 50, 200, 100};
    // The first rectangle cuts into the scaled item, 50 to 250 by 50 to 150, and grows to the
    // union, 40 to 250 by 40 to 150. The second lies outside the 300 x 150 frame and is dropped.
    // The third is clipped at 300 and 150 to 10 x 10; it does not touch the item, so it does not
    // grow.
    std::vector<SDL_Rect> rects = {{40, 40, 20, 20}, {500, 500, 10, 10}, {290, 140, 20, 20}};
    Damage::settle(rects, {scaled}, 300, 150);
    ASSERT_EQ(rects.size(), 2u);
    const SDL_Rect grown{40, 40, 210, 110}, clipped{290, 140, 10, 10};
    EXPECT_TRUE(SDL_RectEquals(&rects[0], &grown));
    EXPECT_TRUE(SDL_RectEquals(&rects[1], &clipped));
}

}  // namespace
