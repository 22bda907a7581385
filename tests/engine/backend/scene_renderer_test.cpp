// Drawing the node tree offscreen: transforms, opacity and tint through the tree, drawing order,
// transitions, label caching and screenshots.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "backend_helpers.h"
#include "engine/backend/FontCache.h"
#include "engine/backend/OffscreenRenderer.h"
#include "engine/backend/PictureDecoder.h"
#include "engine/backend/SceneRenderer.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/Sprite.h"

using namespace engine;
using namespace backend_test;

namespace {

// Pure colours with channels at 0 or 255, so a swapped channel, a wrong blend or a wrong drawing
// order shows up as a large difference at a probed pixel.
const Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255};
const Color4B kWhite{255, 255, 255, 255};
const Color4B kBackground{SceneRenderer::kBackground.r, SceneRenderer::kBackground.g,
                          SceneRenderer::kBackground.b, 255};

// What `over` at `alpha` over the background gives.
Color4B blendOverBackground(Color4B over, int alpha) {
    // The 127 rounds the division by 255 to the nearest level. White at alpha 128 over a channel
    // of 0 gives (255 * 128 + 127) / 255 = 128; alpha 0 gives back the background exactly and
    // alpha 255 the colour.
    auto mix = [alpha](int src, int dst) { return uint8_t((src * alpha + dst * (255 - alpha) + 127) / 255); };
    return {mix(over.r, kBackground.r), mix(over.g, kBackground.g), mix(over.b, kBackground.b), 255};
}

// Writes small pictures into a temporary folder, builds a scene from them and reads single pixels
// of the drawn frame. Positions are in design units with y pointing up; the design area is 750 x
// 1334, so one unit is half a pixel here. Tests fill `scene` first and call show() once it is
// complete; later changes need another step of the Director before they can be read back.
class SceneRendererTest : public ::testing::Test {
protected:
    // 375 x 667 pixels: exactly half a design unit per pixel.
    SceneRendererTest() : screen(375, 667, dir.path()) {
        // 40 x 40 pictures: top half red over bottom half blue; left half red, right half green.
        writePng(dir.file("updown.png"), 40, 40, [](int, int y) { return y < 20 ? kRed : kBlue; });
        writePng(dir.file("leftright.png"), 40, 40, [](int x, int) { return x < 20 ? kRed : kGreen; });
        writeSolidPng(dir.file("white.png"), 40, 40, kWhite);
        writeSolidPng(dir.file("red.png"), 40, 40, kRed);
        writeSolidPng(dir.file("blue.png"), 40, 40, kBlue);
        writeSolidPng(dir.file("green.png"), 40, 40, kGreen);
        scene = Scene::create();
    }
    // A step of zero seconds draws a frame without moving time on, so the frame shows the scene
    // exactly as it was built.
    void show() {
        Director::shared().runWithScene(scene);
        Director::shared().step(0.0);
    }
    // Without a parent the sprite goes straight into the scene; with one, `at` is counted from the
    // parent's lower left corner. The sprite is returned so that callers can set one more property
    // in the same statement.
    SpritePtr add(const std::string& file, Vec2 at, const NodePtr& parent = nullptr) {
        auto s = Sprite::create(file);
        s->setPosition(at);
        (parent ? parent : NodePtr(scene))->addChild(s);
        return s;
    }

    // Declared before `screen`, whose constructor takes the folder's path: members are built in
    // this order and destroyed in reverse, so the folder outlasts the screen that reads from it.
    TempDir dir;
    HeadlessScreen screen;
    ScenePtr scene;
};

// One pixel to check: `what` names it in the failure message, `at` is in design units of the whole
// scene, not of the node being checked.
struct Probe {
    const char* what;
    Vec2 at;
    Color4B expected;
};

TEST_F(SceneRendererTest, DrawsTransformsOpacityTintAndOrderAtChosenPixels) {
    add("updown.png", {150, 1100})->setRotation(90.f);  // turned clockwise: red on the right
    // The sprite just added is the scene's last child. Doubled, its 40 units become 80, so its
    // edge lies at 150 + 40 = 190: the probes at 188 and 200 fall on either side of it.
    scene->getChildren().back()->setScale(2.f);
    add("leftright.png", {450, 1100})->setScale(-2.f, 2.f);  // mirrored: green on the left
    add("white.png", {150, 900})->setOpacity(128);
    // A plain node has no picture of its own, so whatever fades at (450, 900) got its opacity from
    // the parent, the child itself being fully opaque.
    auto fadedParent = Node::create();
    fadedParent->setPosition(450, 900);
    fadedParent->setOpacity(128);
    scene->addChild(fadedParent);
    add("white.png", {0, 0}, fadedParent);
    add("white.png", {150, 700})->setColor({255, 128, 0});
    // The child sits at (20, 20), the middle of its 40 x 40 parent, and covers it, so the probe
    // reads the child. Tints multiply per channel: (255, 128, 0) by (0, 255, 255) gives (0, 128,
    // 0).
    auto tintedParent = add("white.png", {450, 700});
    tintedParent->setColor({0, 255, 255});
    add("white.png", {20, 20}, tintedParent)->setColor({255, 128, 0});
    auto dimmed = Button::create("white.png");
    dimmed->setPosition(650, 700);
    dimmed->setBright(false);
    scene->addChild(dimmed);
    // The parent spans x 130 to 170. Blue is centred at 130 + 40 = 170 and spans 150 to 190; green
    // is centred at 130 and spans 110 to 150. So x = 160 is red over blue, 180 is blue alone and
    // 140 is green over red.
    auto parent = add("red.png", {150, 500});
    add("blue.png", {40, 20}, parent)->setLocalZOrder(-1);  // beneath the parent
    add("green.png", {0, 20}, parent)->setLocalZOrder(1);   // above it
    // The sprite below is visible in its own right; being hidden has to come down from its parent.
    auto hidden = Node::create();
    hidden->setVisible(false);
    scene->addChild(hidden);
    add("white.png", {450, 500}, hidden);
    show();

    const Probe probes[] = {
        {"turned picture, right of centre", {170, 1100}, kRed},
        {"turned picture, left of centre", {130, 1100}, kBlue},
        {"turned picture, scaled edge inside", {188, 1100}, kRed},
        {"turned picture, beyond the scaled edge", {200, 1100}, kBackground},
        {"mirrored picture, left of centre", {430, 1100}, kGreen},
        {"mirrored picture, right of centre", {470, 1100}, kRed},
        {"faded picture", {150, 900}, blendOverBackground(kWhite, 128)},
        {"child of a faded parent", {450, 900}, blendOverBackground(kWhite, 128)},
        {"tinted picture", {150, 700}, {255, 128, 0, 255}},
        {"tinted child of a tinted parent", {450, 700}, {0, 128, 0, 255}},
        {"dimmed button", {650, 700}, {128, 128, 128, 255}},
        {"parent over its negative-depth child", {160, 500}, kRed},
        {"negative-depth child outside its parent", {180, 500}, kBlue},
        {"positive-depth child over its parent", {140, 500}, kGreen},
        {"invisible subtree", {450, 500}, kBackground},
        {"empty area", {700, 50}, kBackground},
    };
    // EXPECT rather than ASSERT: one wrong pixel does not hide the results of the other probes.
    for (const Probe& p : probes) {
        const Color4B got = screen.at(p.at.x, p.at.y);
        EXPECT_TRUE(near(got, p.expected)) << p.what << ": got " << describe(got) << ", expected "
                                           << describe(p.expected);
    }
}

TEST_F(SceneRendererTest, ChineseLabelIsDrawnWithItsOwnGlyphsAndOutline) {
    auto label = Label::create("你好", kCjkFont, 80.f);
    label->setPosition(375, 667);
    scene->addChild(label);
    show();
    ASSERT_GT(label->getContentSize().width, 100.f);  // two wide glyphs at size 80

    // Pixels of the label's box in the frame: some are the text colour, the glyph shapes differ
    // from those of other characters (a missing glyph would draw the same box for every one).
    const Rect box = label->getBoundingBox();
    // One character per sample, row by row, two design units apart, which is one pixel. The box is
    // the one measured for the first text and stays fixed, so strings taken at different times
    // have the same length and compare place by place. The tolerance of 60 lets nearly white glyph
    // edges count as lit.
    auto litPixels = [&] {
        std::string bits;
        for (float y = box.origin.y; y < box.origin.y + box.size.height; y += 2)
            for (float x = box.origin.x; x < box.origin.x + box.size.width; x += 2)
                bits += near(screen.at(x, y), kWhite, 60) ? '1' : '0';
        return bits;
    };
    auto count = [](const std::string& bits) { return std::count(bits.begin(), bits.end(), '1'); };
    const std::string hello = litPixels();
    EXPECT_GT(count(hello), 20);
    // Also two characters, so the difference must come from the glyph shapes. A label still
    // showing its old texture would give the same string again.
    label->setString("世界");
    Director::shared().step(0.0);
    EXPECT_NE(litPixels(), hello);

    // A dark outline rings the text; the text itself stays white.
    label->enableOutline({0, 0, 0, 255}, 4);
    Director::shared().step(0.0);
    // Counts samples, not pixels: a step of one unit hits each pixel about four times. The area is
    // widened by 4 units, the outline's width, as the ring reaches outside the text's box. The
    // count is meaningful as long as the background itself is not within 30 of black.
    int black = 0;
    for (float y = box.origin.y - 4; y < box.origin.y + box.size.height + 4; y += 1)
        for (float x = box.origin.x - 4; x < box.origin.x + box.size.width + 4; x += 1)
            black += near(screen.at(x, y), {0, 0, 0, 255}, 30);
    EXPECT_GT(black, 20);
    EXPECT_GT(count(litPixels()), 20);
}

TEST_F(SceneRendererTest, UnchangedLabelIsRenderedOnceAndUnusedTextsAreDropped) {
    auto label = Label::create("score 100", kCjkFont, 40.f);
    scene->addChild(label);
    show();
    LabelTextureCache& cache = screen.renderer().scene().labels();
    // Later counts are taken relative to this one, so the test does not depend on how many renders
    // the first frame needed.
    const uint64_t first = cache.renders();
    for (int i = 0; i < 30; ++i) Director::shared().step(1.0 / 60);
    EXPECT_EQ(cache.renders(), first);

    label->setString("score 200");
    Director::shared().step(1.0 / 60);
    EXPECT_EQ(cache.renders(), first + 1);
    // The old text's texture is still held just after the change, so a label switching back to it
    // soon would find it there.
    EXPECT_EQ(cache.size(), 2u);
    // The 60 steps beyond the limit leave slack, so the test does not hang on the exact frame at
    // which an unused text goes.
    for (uint64_t i = 0; i < SceneRenderer::kLabelKeepFrames + 60; ++i) Director::shared().step(1.0 / 60);
    EXPECT_EQ(cache.size(), 1u);  // "score 100" is no longer drawn
    // Dropping the old text must not cost the text still shown a new render.
    EXPECT_EQ(cache.renders(), first + 1);
}

TEST_F(SceneRendererTest, ScreenshotsAreTheSameBytesEveryTime) {
    // A turned picture, a half-clear one and a text: cases where a small difference in rounding or
    // sampling would change some bytes.
    add("updown.png", {200, 1000})->setRotation(33.f);
    add("white.png", {500, 600})->setOpacity(77);
    auto label = Label::create("第一关", kCjkFont, 50.f);
    label->setPosition(375, 300);
    scene->addChild(label);
    show();
    ASSERT_TRUE(screen.renderer().saveScreenshot(dir.file("a.png")));
    Director::shared().step(0.0);
    ASSERT_TRUE(screen.renderer().saveScreenshot(dir.file("b.png")));
    // A fresh renderer, with its caches empty, draws the same picture.
    auto fonts = std::make_shared<FontCache>();
    // A new font cache knows nothing of the face chosen elsewhere, so it is set again before
    // anything is drawn; another face could give other glyphs and so other bytes.
    fonts->setFaceIndex(kCjkFont, kSimplifiedFace);
    OffscreenRenderer other(fonts);
    // This renderer is not installed in the Director, so no step draws with it and the frame is
    // asked for directly.
    other.drawFrame();
    ASSERT_TRUE(other.saveScreenshot(dir.file("c.png")));

    const std::string a = readBytes(dir.file("a.png"));
    // Without this, empty files would pass the comparisons below as equal.
    EXPECT_GT(a.size(), 100u);
    EXPECT_TRUE(a == readBytes(dir.file("b.png"))) << "the same renderer drew different bytes";
    EXPECT_TRUE(a == readBytes(dir.file("c.png"))) << "a fresh renderer drew different bytes";
}

TEST_F(SceneRendererTest, OnDemandDrawingSkipsFramesButShowsTheSamePicture) {
    add("updown.png", {200, 1000})->setRotation(-20.f);
    auto label = Label::create("123", kCjkFont, 50.f);
    label->setPosition(375, 300);
    scene->addChild(label);
    show();
    ASSERT_TRUE(screen.renderer().saveScreenshot(dir.file("every.png")));

    auto fonts = std::make_shared<FontCache>();
    fonts->setFaceIndex(kCjkFont, kSimplifiedFace);
    auto onDemand = std::make_shared<OffscreenRenderer>(fonts, OffscreenRenderer::Drawing::OnDemand);
    // From here the Director's steps go to this renderer. The picture to compare with was saved
    // before the switch.
    Director::shared().setRenderer(onDemand);
    for (int i = 0; i < 5; ++i) Director::shared().step(1.0 / 60);
    // The label's render count stands in for drawing: had any of the five steps drawn the scene,
    // the label would have been rendered.
    EXPECT_EQ(onDemand->scene().labels().renders(), 0u);  // nothing drawn yet
    // Saving the picture has to bring the frame up to date first, which renders the label its one
    // time.
    ASSERT_TRUE(onDemand->saveScreenshot(dir.file("demand.png")));
    EXPECT_EQ(onDemand->scene().labels().renders(), 1u);
    EXPECT_TRUE(readBytes(dir.file("every.png")) == readBytes(dir.file("demand.png")));

    // A change after the last drawing shows in the next picture asked for.
    label->setVisible(false);
    Director::shared().step(1.0 / 60);
    const Rect box = label->getBoundingBox();
    for (float x = box.origin.x; x < box.origin.x + box.size.width; x += 4) {
        const float y = box.origin.y + box.size.height / 2;
        // pixel() takes frame pixels with y counted from the top, unlike the design units of the
        // box. With a scale of 0.5, y = 300 lies 150 pixels above the bottom, in row 667 - 150 =
        // 517.
        const float s = Director::shared().getScaleFactor();
        EXPECT_TRUE(near(onDemand->pixel(int(x * s), int(667 - y * s)), kBackground)) << x;
    }
}

TEST_F(SceneRendererTest, ScreenshotThatCannotBeWrittenFailsAndLeavesNoFile) {
    show();
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    const std::string target = dir.file("missing-folder/shot.png");
    EXPECT_FALSE(screen.renderer().saveScreenshot(target));
    // Put back before the asserts below: a failed ASSERT leaves the test at once, and the sink
    // refers to the local `lines`.
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(target), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(target + ".partial"));
}

// Another user who can write the screenshot folder plants a link or a device where the picture
// goes: nothing is written through it or over it.
TEST_F(SceneRendererTest, ScreenshotNeverWritesThroughALinkOrOverAnythingButAFile) {
    show();
    const std::string victim = dir.file("victim");
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // link points at it.
    std::ofstream(victim) << "root only";
    auto slurp = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });

    const std::string planted = dir.file("planted.png");
    // The link sits beside the target, not on it, so this save must succeed, and without touching
    // the file the link leads to.
    ASSERT_EQ(::symlink(victim.c_str(), (planted + ".partial").c_str()), 0);  // the old temporary name
    EXPECT_TRUE(screen.renderer().saveScreenshot(planted));
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    EXPECT_EQ(slurp(planted).substr(1, 3), "PNG");

    // Here the target itself is the link. The save must fail and leave the link in place, neither
    // following it nor replacing it with a picture.
    const std::string link = dir.file("link.png");
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_FALSE(screen.renderer().saveScreenshot(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));

    // Opening a FIFO for writing normally blocks until something reads from it, so the kind of
    // file has to be found out before such an open, or the test would hang here.
    const std::string fifo = dir.file("fifo.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(screen.renderer().saveScreenshot(fifo));
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    setLogSink(nullptr);

    // Read once after all three attempts, so a write through either link would show.
    EXPECT_EQ(slurp(victim), "root only");
    // One line for each refusal, in the order of the calls; the save that succeeded logs nothing.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("link.png: it is not a regular file"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("fifo.png: it is not a regular file"), std::string::npos) << lines[1];
    // An empty name gives the folder itself. Neither the successful save nor the refused ones may
    // leave a temporary file behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// A scene decodes the pictures it keeps for its effects before it is ready to show, and keeps them
// while pictures it no longer shows are released.
TEST(SceneRendererPictures, AScenesKeptPicturesAreDecodedAheadAndOutliveThoseItStoppedShowing) {
    TempDir dir;
    writeSolidPng(dir.file("effect.png"), 30, 30, kRed);
    writeSolidPng(dir.file("shown.png"), 30, 30, kBlue);
    HeadlessScreen screen(100, 100, dir.path());
    OffscreenRenderer offscreen(std::make_shared<FontCache>(), OffscreenRenderer::Drawing::Changes,
                                PictureStorage{false, std::make_shared<PictureDecoder>(1)});
    SceneRenderer& renderer = offscreen.scene();
    auto scene = Scene::create();
    // No node shows this picture, so it can become ready only through the scene's own list.
    scene->keepPictures({"effect.png"});
    auto shown = Sprite::create("shown.png");
    scene->addChild(shown);
    Director::shared().runWithScene(scene);

    // Decoding may still be running, so readiness is polled for up to 500 * 10 ms = 5 seconds; a
    // picture that never becomes ready fails the test rather than hanging it.
    bool ready = renderer.isReady(*scene);
    for (int i = 0; i < 500 && !ready; ++i) {
        SDL_Delay(10);
        ready = renderer.isReady(*scene);
    }
    ASSERT_TRUE(ready);
    const TextureCache::Picture* effect = renderer.pictures().ifReady("effect.png");
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect->texture, nullptr);

    // Past the time an unused picture is kept, and a tidy after it.
    shown->removeFromParent();
    // Real time has to pass, as no step of the Director runs here: the keep time in milliseconds,
    // plus 1.2 seconds of slack for the tidy.
    SDL_Delay(Uint32(SceneRenderer::kPictureKeepSeconds * 1000) + 1200);
    // Drawn after the wait, to give the renderer the occasion to release what has gone unused.
    renderer.drawChanges(100, 100);
    // Looked up again, since the tidy may have changed what the earlier pointer referred to.
    effect = renderer.pictures().ifReady("effect.png");
    ASSERT_NE(effect, nullptr);
    EXPECT_NE(effect->texture, nullptr);
    EXPECT_EQ(renderer.pictures().ifReady("shown.png"), nullptr);  // released: decoded anew
}

TEST_F(SceneRendererTest, MissingOrBrokenPictureIsLoggedOnceAndDrawsNothing) {
    std::ofstream(dir.file("broken.png")) << "not a picture";
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    // Created from a good picture and then switched to the bad name. The explicit size gives the
    // sprite an area to fill, so an undrawn pixel there is due to the picture and not to an empty
    // box.
    auto missing = add("white.png", {150, 900});
    missing->setFile("nowhere.png");
    missing->setContentSize({40, 40});
    auto broken = add("white.png", {450, 900});
    broken->setFile("broken.png");
    broken->setContentSize({40, 40});
    show();
    // A second frame: a renderer that tried the bad pictures again each time would log them twice.
    Director::shared().step(0.0);
    setLogSink(nullptr);
    EXPECT_TRUE(near(screen.at(150, 900), kBackground));
    EXPECT_TRUE(near(screen.at(450, 900), kBackground));
    int aboutMissing = 0, aboutBroken = 0;
    for (const auto& l : lines) {
        // Counts lines holding both the word and the file name, so other messages that mention the
        // file do not disturb the count.
        aboutMissing += l.find("picture") != std::string::npos && l.find("nowhere.png") != std::string::npos;
        aboutBroken += l.find("picture") != std::string::npos && l.find("broken.png") != std::string::npos;
    }
    EXPECT_EQ(aboutMissing, 1);
    EXPECT_EQ(aboutBroken, 1);
}

// Full-screen pictures: the old scene red, the new one blue.
class TransitionTest : public SceneRendererTest {
protected:
    // The base constructor has already written the pictures. Anchored at its lower left corner and
    // scaled by 750 / 40 = 18.75 across and 1334 / 40 = 33.35 up, each 40 x 40 picture covers the
    // whole design area. The old scene is drawn once, so the transition starts from a running
    // scene.
    void SetUp() override {
        auto fill = [](const std::string& file) {
            auto s = Scene::create();
            auto p = Sprite::create(file);
            p->setAnchorPoint({0, 0});
            p->setScale(750.f / 40.f, 1334.f / 40.f);
            s->addChild(p);
            return s;
        };
        oldScene = fill("red.png");
        newScene = fill("blue.png");
        Director::shared().runWithScene(oldScene);
        Director::shared().step(0.0);
    }
    ScenePtr oldScene, newScene;
};

TEST_F(TransitionTest, CrossFadeDrawsTheNewSceneOverTheOldWithGrowingOpacity) {
    Director::shared().replaceScene(newScene, Transition::crossFade(1.f));
    Director::shared().step(0.0);
    Director::shared().step(0.25);
    ASSERT_TRUE(Director::shared().isInTransition());
    // Taken from the Director's own progress, not from the time stepped. At a progress of 0.25,
    // alpha is 63.75 rounded to 64, which gives red 191 and blue 64; green stays 0 because the
    // background must not show through.
    const int alpha = int(std::lround(Director::shared().transitionProgress() * 255));
    const Color4B expected{uint8_t((255 * (255 - alpha) + 127) / 255), 0, uint8_t((255 * alpha + 127) / 255), 255};
    EXPECT_TRUE(near(screen.at(375, 667), expected, 3)) << describe(screen.at(375, 667));
    // Goes past the end of the one-second transition, after which the new scene stands alone at
    // full opacity.
    Director::shared().step(1.0);
    EXPECT_TRUE(near(screen.at(375, 667), kBlue));
}

TEST_F(TransitionTest, MoveInRightSlidesTheNewSceneInFromTheRightEdge) {
    Director::shared().replaceScene(newScene, Transition::moveInRight(1.f));
    Director::shared().step(0.0);
    Director::shared().step(0.5);
    ASSERT_TRUE(Director::shared().isInTransition());
    // At a progress of 0.5 the new scene's left edge stands at 0.5 * 750 = 375. The samples lie 10
    // units, or 5 pixels, to either side of it, clear of rounding at the edge.
    const float edge = (1.f - Director::shared().transitionProgress()) * Director::shared().getVisibleSize().width;
    EXPECT_TRUE(near(screen.at(edge - 10, 667), kRed));
    EXPECT_TRUE(near(screen.at(edge + 10, 667), kBlue));
    Director::shared().step(1.0);
    // Near the left side, the last part the incoming scene reaches.
    EXPECT_TRUE(near(screen.at(20, 667), kBlue));
}

}  // namespace
