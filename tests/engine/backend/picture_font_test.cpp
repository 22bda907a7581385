// Picture sizes and text metrics from real files, and the backend's start-up in both modes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <fstream>

#include "backend_helpers.h"
#include "engine/backend/Backend.h"
#include "engine/backend/CurlHttpClient.h"
#include "engine/backend/FontCache.h"
#include "engine/backend/FontMetrics.h"
#include "engine/backend/OffscreenRenderer.h"
#include "engine/backend/SdlImageInfo.h"
#include "engine/backend/Window.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Http.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace engine;
using namespace backend_test;

namespace {

// Opened by its absolute path, so the tests that measure Latin text need this font installed.
const char* const kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

TEST(SdlImageInfo, ReadsSizesOfPicturesAndRefusesOtherFiles) {
    TempDir dir;
    // Width and height differ in every picture here, so a swapped pair would show.
    writeSolidPng(dir.file("tile.png"), 37, 53, {1, 2, 3, 255});
    SDL_Surface* bmp = SDL_CreateRGBSurfaceWithFormat(0, 11, 7, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_EQ(SDL_SaveBMP(bmp, dir.file("tile.bmp").c_str()), 0);
    SDL_FreeSurface(bmp);
    std::ofstream(dir.file("text.png")) << "plain text, not a picture";
    const std::string png = readBytes(dir.file("tile.png"));
    // Twenty bytes hold the 8-byte PNG signature, the 8-byte header of the first chunk and the
    // width, but stop before the height. The file looks like a PNG and still has no complete size.
    std::ofstream(dir.file("cut.png"), std::ios::binary) << png.substr(0, 20);

    SdlImageInfo info;
    struct Case {
        const char* file;
        std::optional<Size> size;
    } cases[] = {
        {"tile.png", Size(37, 53)},
        {"tile.bmp", Size(11, 7)},
        {"text.png", std::nullopt},
        {"cut.png", std::nullopt},
        {"missing.png", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(info.imageSize(dir.file(c.file)), c.size) << c.file;

    // A file that appears later is seen; a known one is not read again.
    writeSolidPng(dir.file("missing.png"), 5, 6, {0, 0, 0, 255});
    // This name was refused in the table above, so a failed lookup must not be remembered.
    EXPECT_EQ(info.imageSize(dir.file("missing.png")), Size(5, 6));
    std::filesystem::remove(dir.file("tile.png"));
    // The file is gone, so the size can only come from what info kept from the first lookup.
    EXPECT_EQ(info.imageSize(dir.file("tile.png")), Size(37, 53));
}

TEST(FontMetrics, MeasuresLatinAndChineseTextsWithTheirOwnFaces) {
    auto fonts = std::make_shared<FontCache>();
    // Set before anything is measured, so that the font file is first opened with the wanted face.
    fonts->setFaceIndex(kCjkFont, kTraditionalFace);
    FontMetrics metrics(fonts);

    const Size one = metrics.measure("8", kLatinFont, 40.f);
    const Size four = metrics.measure("8888", kLatinFont, 40.f);
    const Size big = metrics.measure("8", kLatinFont, 80.f);
    EXPECT_GT(one.width, 0.f);
    // Text widths come in whole pixels, so the comparisons allow a small rounding difference.
    EXPECT_NEAR(four.width, 4 * one.width, 2.f);
    EXPECT_EQ(four.height, one.height);
    EXPECT_NEAR(big.height, 2 * one.height, 2.f);

    // Chinese glyphs are square, about as wide as the size.
    const Size chinese = metrics.measure("體驗遊戲", kCjkFont, 50.f);
    // Four characters at size 50 should be about 200 wide, give or take 8.
    EXPECT_NEAR(chinese.width, 4 * 50.f, 8.f);
    EXPECT_GT(chinese.height, 50.f);
    // Empty text has no width but keeps the height of a line, the same as for "8".
    EXPECT_EQ(metrics.measure("", kLatinFont, 40.f), Size(0.f, one.height));
}

TEST(FontCache, EachSizeAndOutlineIsAFontOfItsOwnThatLaterOnesLeaveAlone) {
    FontCache fonts;
    TTF_Font* small = fonts.font(kLatinFont, 30.f);
    ASSERT_NE(small, nullptr);
    // Height and width are kept as plain numbers, because the font itself may be closed later in
    // the test.
    const int smallHeight = TTF_FontHeight(small);
    int plainW = 0, plainH = 0;
    ASSERT_EQ(TTF_SizeUTF8(small, "88", &plainW, &plainH), 0);

    // Size and outline are state inside a TTF_Font. If two requests shared one font, the later
    // would change the measurements of the earlier, so each pair needs an object of its own. 60.4
    // counts as 60 and 29.6 as 30.
    TTF_Font* big = fonts.font(kLatinFont, 60.4f);
    TTF_Font* thick = fonts.font(kLatinFont, 30.f, 3);
    EXPECT_NE(big, small);
    EXPECT_NE(thick, small);
    EXPECT_EQ(fonts.font(kLatinFont, 29.6f), small);  // the same whole pixel size
    EXPECT_EQ(fonts.font(kLatinFont, 60.f), big);
    EXPECT_EQ(fonts.font(kLatinFont, 30.f, 3), thick);
    EXPECT_EQ(TTF_GetFontOutline(thick), 3);

    // Asking for the others changed neither the size nor the outline of the first.
    int w = 0, h = 0;
    ASSERT_EQ(TTF_SizeUTF8(small, "88", &w, &h), 0);
    EXPECT_EQ(TTF_FontHeight(small), smallHeight);
    EXPECT_EQ(TTF_GetFontOutline(small), 0);
    EXPECT_EQ(w, plainW);
    EXPECT_GT(TTF_FontHeight(big), smallHeight);
    ASSERT_EQ(TTF_SizeUTF8(thick, "88", &w, &h), 0);
    // The outline adds to the width of the text, which shows that it is really applied and not
    // merely recorded.
    EXPECT_GT(w, plainW);

    // Past kMaxOpen others the least recently asked is closed; asked again it opens anew, and
    // those asked since stay as they were.
    std::vector<TTF_Font*> others;
    for (size_t i = 0; i < FontCache::kMaxOpen; ++i)
        others.push_back(fonts.font(kLatinFont, 40.f + float(i)));
    // From here small may point to a closed font and must not be used. The new pointer is not
    // compared with it either, since a new font can land at the old address; only the saved
    // numbers are compared.
    TTF_Font* again = fonts.font(kLatinFont, 30.f);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(TTF_SizeUTF8(again, "88", &w, &h), 0);
    EXPECT_EQ(w, plainW);
    EXPECT_EQ(TTF_FontHeight(again), smallHeight);
    // Starts at 1 because opening size 30 again was one font more and may have closed others[0],
    // by then the least recently asked.
    for (size_t i = 1; i < others.size(); ++i)
        EXPECT_EQ(fonts.font(kLatinFont, 40.f + float(i)), others[i]) << i;
}

TEST(FontMetrics, UnreadableFontMeasuresNothingAndIsReportedOnce) {
    TempDir dir;
    std::ofstream(dir.file("broken.ttf")) << "not a font";
    FontMetrics metrics(std::make_shared<FontCache>());
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(metrics.measure("abc", dir.file("broken.ttf"), 30.f), Size());
        // The size changes on each pass, 30, 31, 32, yet one line is expected for the file:
        // failures are remembered by path and not by size.
        EXPECT_EQ(metrics.measure("abc", dir.file("none.ttf"), 30.f + i), Size());
    }
    setLogSink(nullptr);
    // Six failed measurements, two files, two lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("broken.ttf"), std::string::npos);
    EXPECT_NE(lines[1].find("none.ttf"), std::string::npos);
}

class BackendTest : public ::testing::Test {
protected:
    // Backend and Director are shared by the whole process, so both are cleared even when an
    // ASSERT ended the test early. Otherwise the next test would start with this one's renderer
    // and scene.
    void TearDown() override {
        Backend::shutdown();
        Director::shared().reset();
    }
};

TEST_F(BackendTest, HeadlessInstallsSoftwareDrawingRealMetricsAndHttp) {
    TempDir dir;
    writeSolidPng(dir.file("p.png"), 12, 34, {9, 9, 9, 255});
    Resources::shared().setSearchPaths({dir.path()});
    auto recording = std::make_shared<RecordingAudio>();
    ASSERT_TRUE(Backend::startHeadless({320.f, 480.f}, recording)) << Backend::error();
    EXPECT_EQ(Backend::window(), nullptr);
    EXPECT_EQ(Director::shared().getFrameSize(), Size(320.f, 480.f));
    auto* offscreen = dynamic_cast<OffscreenRenderer*>(Director::shared().renderer());
    ASSERT_NE(offscreen, nullptr);
    // Compares addresses: the audio handed in must itself be installed, not another object of the
    // same type.
    EXPECT_EQ(&Audio::shared(), recording.get());
    EXPECT_NE(dynamic_cast<CurlHttpClient*>(&HttpClient::shared()), nullptr);
    EXPECT_EQ(Resources::shared().imageSize("p.png"), Size(12, 34));
    EXPECT_GT(Resources::shared().textSize("abc", kLatinFont, 20.f).width, 10.f);

    Director::shared().runWithScene(Scene::create());
    // One step of the running scene, with no time passing, comes before the size and the
    // screenshot are checked.
    Director::shared().step(0.0);
    EXPECT_EQ(offscreen->width(), 320);
    ASSERT_TRUE(offscreen->saveScreenshot(dir.file("shot.png")));
    // One unit of the frame size is one pixel in the saved picture. A fresh SdlImageInfo reads it,
    // so no remembered size can answer.
    EXPECT_EQ(SdlImageInfo().imageSize(dir.file("shot.png")), Size(320, 480));

    Backend::shutdown();
    // Shutting down removes the renderer and puts the silent audio and the offline client back, so
    // the shared accessors still return usable objects.
    EXPECT_EQ(Director::shared().renderer(), nullptr);
    EXPECT_NE(dynamic_cast<NullAudio*>(&Audio::shared()), nullptr);
    EXPECT_NE(dynamic_cast<OfflineHttpClient*>(&HttpClient::shared()), nullptr);

    // The backend can start again after a shutdown, and without an audio argument the earlier
    // recording one does not come back.
    ASSERT_TRUE(Backend::startHeadless({100.f, 100.f}));
    EXPECT_NE(dynamic_cast<NullAudio*>(&Audio::shared()), nullptr);
}

TEST_F(BackendTest, WindowWithoutADisplaySaysSo) {
    const char* oldDriver = std::getenv("SDL_VIDEODRIVER");
    const char* oldDisplay = std::getenv("DISPLAY");
    // Copied because getenv() returns pointers into the environment, which the calls below change.
    const std::string driver = oldDriver ? oldDriver : "", display = oldDisplay ? oldDisplay : "";
    // Both have to go: a driver already chosen by the surroundings, such as "dummy", would let the
    // window open without a display.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    EXPECT_FALSE(Backend::startWindow("Lantilo"));
    EXPECT_EQ(Backend::error(), "no display");
    EXPECT_EQ(Backend::window(), nullptr);
    // A failed start leaves no renderer behind in the Director.
    EXPECT_EQ(Director::shared().renderer(), nullptr);

    // SDL's dummy driver needs no display, so the same call now succeeds, which also shows that
    // the earlier failure does not block a later start.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(Backend::startWindow("Lantilo", {400.f, 560.f})) << Backend::error();
    ASSERT_NE(Backend::window(), nullptr);
    EXPECT_EQ(Director::shared().renderer(), Backend::window());
    EXPECT_EQ(Director::shared().getFrameSize(), Size(400.f, 560.f));
    // The cast also accepts classes derived from NullAudio, so this does not demand a plain
    // NullAudio.
    EXPECT_NE(dynamic_cast<NullAudio*>(&Audio::shared()), nullptr);  // the mixer, silent or not
    // The environment belongs to the whole process, so later tests need the old values back. A
    // variable that was not set before is left unset.
    oldDriver ? setenv("SDL_VIDEODRIVER", driver.c_str(), 1) : unsetenv("SDL_VIDEODRIVER");
    if (oldDisplay) setenv("DISPLAY", display.c_str(), 1);
}

}  // namespace
