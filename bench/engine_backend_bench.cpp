// Backend drawing costs, in process CPU time (every thread counts: the picture decoders, a GL
// driver's rasterising threads). A screen like the game's at 640 x 960: a full-screen background,
// a frame, a 10 x 10 board of tiles, 30 labels. Measured: a frame where only an idle pulse moves,
// a frame of a fall and a column shift, a frame of fireworks, a frame of a clear's spinning embers,
// one copy of a picture sampled each way, one copy drawn onto a canvas, the whole frame redrawn,
// the window renderer, and the start of the backend to the first presented frame.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/Backend.h"
#include "engine/backend/Canvas.h"
#include "engine/backend/DrawList.h"
#include "engine/backend/FontCache.h"
#include "engine/backend/OffscreenRenderer.h"
#include "engine/backend/SpriteRaster.h"
#include "engine/backend/Window.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Resources.h"
#include "engine/core/Sprite.h"

using namespace engine;

namespace {

const Size kFrame{640.f, 960.f};

void savePicture(const std::string& path, int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 a,
                 int border) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, r, g, b, a));
    if (border > 0) {
        SDL_Rect inner{border, border, w - 2 * border, h - 2 * border};
        SDL_FillRect(s, &inner, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// The pictures, written once into a temporary folder: background, frame, five tiles, a spark.
const std::string& pictureFolder() {
    static const std::string folder = [] {
        std::string dir =
            (std::filesystem::temp_directory_path() / ("lantilo-bench-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(dir);
        savePicture(dir + "/felt.png", 1000, 1334, 12, 80, 60, 255, 0);
        savePicture(dir + "/frame.png", 746, 926, 200, 160, 60, 255, 24);
        for (int kind = 0; kind < 5; ++kind) {
            savePicture(dir + "/tile" + std::to_string(kind) + ".png", 70, 88,
                        Uint8(240 - 30 * kind), 230, Uint8(200 + 10 * kind), 255, 0);
        }
        savePicture(dir + "/spark.png", 64, 64, 255, 230, 140, 170, 0);
        return dir;
    }();
    return folder;
}

std::string fontFile() {
    // The game's font next to this source, else a system one.
    const auto game =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "res" / "FZJZJT.ttf";
    return std::filesystem::exists(game) ? game.string()
                                         : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

struct Board {
    ScenePtr scene;
    NodePtr board;
    std::vector<SpritePtr> tiles;  // column by column, bottom up
    LabelPtr score;
};

Board gameScreen() {
    Resources::shared().setSearchPaths({pictureFolder()});
    Board b;
    b.scene = Scene::create();
    const float visibleW = Director::shared().getVisibleSize().width;
    auto felt = Sprite::create("felt.png");
    felt->setPosition(visibleW / 2, 667.f);
    b.scene->addChild(felt);
    auto frame = Sprite::create("frame.png");
    frame->setPosition(visibleW / 2, 560.f);
    b.scene->addChild(frame);
    b.board = Node::create();
    b.board->setPosition((visibleW - 700.f) / 2, 123.f);
    b.scene->addChild(b.board);
    for (int col = 0; col < 10; ++col) {
        for (int row = 0; row < 10; ++row) {
            auto tile = Sprite::create("tile" + std::to_string((row + 2 * col) % 5) + ".png");
            tile->setPosition(35.f + 70.f * col, 44.f + 88.f * row);
            b.board->addChild(tile);
            b.tiles.push_back(tile);
        }
    }
    const std::string font = fontFile();
    for (int i = 0; i < 30; ++i) {
        auto label = Label::create(std::to_string(1000 * i), font, 24.f + float(i % 4) * 8.f);
        label->setPosition(80.f + 110.f * (i % 6), 1300.f - 36.f * float(i / 6));
        if (i == 0) {
            label->enableOutline({0, 0, 0, 255}, 2);
            b.score = label;
        }
        b.scene->addChild(label, 2);
    }
    return b;
}

// The offscreen software renderer drawing changes, with pictures kept as a window keeps them
// (smooth: sampled linearly where drawn at another size, as in the window).
bool startDrawingChanges(benchmark::State& state, bool smooth = false) {
    if (!Backend::startHeadless(kFrame)) {
        state.SkipWithError(Backend::error().c_str());
        return false;
    }
    Director::shared().setDesignResolution(750.f, 1334.f);
    Director::shared().setRenderer(std::make_shared<OffscreenRenderer>(
        std::make_shared<FontCache>(), OffscreenRenderer::Drawing::Changes,
        PictureStorage{true, nullptr, 0, smooth}));
    return true;
}

void finish(benchmark::State& state) {
    state.counters["cores"] = double(sysconf(_SC_NPROCESSORS_ONLN));
    Director::shared().reset();
    Backend::shutdown();
}

void step() { Director::shared().step(1.0 / 60.0); }

// The board running with a node for effects above it, its first frame drawn.
NodePtr runWithEffects(const Board& b) {
    auto effects = Node::create();
    b.scene->addChild(effects, 3);
    Director::shared().runWithScene(b.scene);
    step();
    return effects;
}

// The board untouched, the hint's three tiles pulsing.
void BM_IdleFrameWithTheHintPulsing(benchmark::State& state) {
    if (!startDrawingChanges(state)) return;
    Board b = gameScreen();
    Director::shared().runWithScene(b.scene);
    for (int i : {44, 45, 54}) {
        b.tiles[size_t(i)]->runAction(
            act::repeatForever(act::sequence({act::scaleBy(1.f, 0.8f), act::scaleBy(1.f, 1.25f)})));
    }
    step();
    for (auto _ : state) step();
    finish(state);
}
BENCHMARK(BM_IdleFrameWithTheHintPulsing)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// A clear of a column's lower half: the tiles above fall, the columns to the right shift left,
// and the score counts; over and over.
void BM_FrameOfAFallAndAShift(benchmark::State& state) {
    if (!startDrawingChanges(state)) return;
    Board b = gameScreen();
    Director::shared().runWithScene(b.scene);
    step();
    int frame = 0, score = 0;
    for (auto _ : state) {
        if (frame % 30 == 0) {  // a new clear every half second
            for (int row = 5; row < 10; ++row) {
                b.tiles[size_t(3 * 10 + row)]->runAction(
                    act::sequence({act::easeBounceOut(act::moveBy(0.2f, {0.f, -440.f})),
                                   act::moveBy(0.f, {0.f, 440.f})}));
            }
            for (int col = 4; col < 10; ++col) {
                for (int row = 0; row < 10; ++row) {
                    b.tiles[size_t(col * 10 + row)]->runAction(
                        act::sequence({act::wait(0.2f), act::moveBy(0.1f, {-70.f, 0.f}),
                                       act::moveBy(0.f, {70.f, 0.f})}));
                }
            }
        }
        b.score->setString(std::to_string(score += 5));
        step();
        ++frame;
    }
    finish(state);
}
BENCHMARK(BM_FrameOfAFallAndAShift)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// The stage end: ten bursts of 12 sparks flying out, spinning and fading over the board.
void BM_FrameOfFireworks(benchmark::State& state) {
    if (!startDrawingChanges(state)) return;
    Board b = gameScreen();
    const NodePtr effects = runWithEffects(b);
    int frame = 0;
    for (auto _ : state) {
        if (frame % 6 == 0) {  // a burst every tenth of a second, each lasting a second
            const float x = 150.f + float((frame * 37) % 500),
                        y = 500.f + float((frame * 53) % 600);
            for (int i = 0; i < 12; ++i) {
                auto spark = Sprite::create("spark.png");
                spark->setPosition(x, y);
                spark->setScale(0.3f);
                effects->addChild(spark);
                const float dx = 160.f * float(i % 4 - 1.5f), dy = 120.f * float(i / 4 - 1);
                spark->runAction(act::sequence(
                    {act::spawn({act::moveBy(1.f, {dx, dy}), act::rotateBy(1.f, 360.f),
                                 act::scaleTo(1.f, 1.2f), act::fadeOut(1.f)}),
                     act::removeSelf()}));
            }
        }
        step();
        ++frame;
    }
    finish(state);
}
BENCHMARK(BM_FrameOfFireworks)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// A clear's burst: 26 embers flying out from a tile, spinning, shrinking, tinted and fading, a new
// burst as the last one dies; pictures sampled linearly, as in the window.
void BM_FrameOfSpinningEmbers(benchmark::State& state) {
    if (!startDrawingChanges(state, true)) return;
    Board b = gameScreen();
    const NodePtr effects = runWithEffects(b);
    int frame = 0;
    for (auto _ : state) {
        if (frame % 36 == 0) {  // each burst lasts 0.6 s
            const float x = 200.f + float((frame * 37) % 350),
                        y = 400.f + float((frame * 53) % 500);
            for (int i = 0; i < 26; ++i) {
                auto ember = Sprite::create("spark.png");
                ember->setPosition(x, y);
                ember->setScale(0.45f);
                ember->setRotation(float(i * 29));
                ember->setColor({255, Uint8(120 + 5 * i), 60});
                effects->addChild(ember);
                const float turn = 6.2831853f * float(i) / 26.f;
                ember->runAction(act::sequence(
                    {act::spawn(
                         {act::moveBy(0.6f, {170.f * std::cos(turn), 170.f * std::sin(turn)}),
                          act::rotateBy(0.6f, 540.f), act::scaleTo(0.6f, 0.15f),
                          act::fadeOut(0.6f)}),
                     act::removeSelf()}));
            }
        }
        step();
        ++frame;
    }
    finish(state);
}
BENCHMARK(BM_FrameOfSpinningEmbers)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// One copy of a 300 x 120 picture (a label's size, its colours and alpha varying across it)
// sampled linearly over a 640 x 200 area: at its own size faded, shrunk to 0.7 and faded (a score
// label flying off), grown by half, turned 30 degrees and faded. Pixels reached, a second.
void BM_CopyOfAPicture(benchmark::State& state) {
    std::vector<uint32_t> picture(300 * 120), out(640 * 200);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x)
            picture[size_t(y) * 300 + x] = uint32_t((x * 7 + y * 3) % 256) << 24 |
                                           uint32_t(x % 256) << 16 | uint32_t(y * 2) << 8 |
                                           uint32_t((x + y) % 256);
    const SpriteRaster::Pixels src{picture.data(), 300, 300, 120, false};
    SpriteRaster::Placement placement;
    placement.smooth = true;
    const struct {
        const char* name;
        SDL_FRect dst;
        float angle;
        Uint8 alpha;
    } kinds[] = {{"own size, faded", {10, 10, 300, 120}, 0, 128},
                 {"shrunk to 0.7, faded", {10, 10, 210, 84}, 0, 128},
                 {"grown by half", {10, 10, 450, 180}, 0, 255},
                 {"turned 30 degrees, faded", {100, 30, 210, 84}, 30, 128}};
    const auto& kind = kinds[state.range(0)];
    placement.dst = kind.dst;
    placement.angle = kind.angle;
    placement.alpha = kind.alpha;
    long pixels = 0;
    for (auto _ : state) {
        const SDL_Rect reached =
            SpriteRaster::raster(src, placement, {0, 0, 640, 200}, out.data(), 640);
        pixels += long(reached.w) * reached.h;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(pixels);
    state.SetLabel(kind.name);
}
BENCHMARK(BM_CopyOfAPicture)
    ->DenseRange(0, 3)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

// One copy drawn onto a 640 x 960 canvas by SpriteRaster::draw (sampled, then blended), moved a
// little each time: a 70 x 88 tile at its own size (blended only: clear corners, soft edges), a
// 64-pixel spark at 30 pixels turned and faded (the stage end's), a 96-pixel glow grown to 150
// and faded. Pixels of the copy's bounds, a second.
void BM_DrawOfACopy(benchmark::State& state) {
    const struct {
        const char* name;
        int size;
        SDL_FRect dst;
        float angle;
        Uint8 alpha;
    } kinds[] = {{"tile at own size", 70, {100, 100, 70, 88}, 0, 255},
                 {"spark turned, faded", 64, {100, 100, 30, 30}, 37, 170},
                 {"glow grown, faded", 96, {100, 100, 150, 150}, 0, 200}};
    const auto& kind = kinds[state.range(0)];
    const int w = kind.size, h = kind.dst.h == 88 ? 88 : kind.size;
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Opaque inside, fading out over the outer sixth, clear beyond a circle's corners.
            const double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5;
            const double r = std::hypot(dx, dy);
            const auto a = Uint32(255 * std::clamp((0.5 - r) * 6.0, 0.0, 1.0));
            static_cast<Uint32*>(picture->pixels)[y * picture->pitch / 4 + x] =
                a << 24 | Uint32(90 + x) << 16 | Uint32(200 - y) << 8 | Uint32(60 + x + y);
        }
    }
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 640, 960, 32, SDL_PIXELFORMAT_RGB888);
    SDL_FillRect(frame, nullptr, SDL_MapRGB(frame->format, 12, 80, 60));
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(frame);
    SDL_Texture* texture = SpriteRaster::readableTexture(renderer, picture);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    DrawItem item;
    item.texture = texture;
    item.angle = kind.angle;
    item.alpha = kind.alpha;
    SpriteRaster raster;
    const Canvas canvas = Canvas::of(frame);
    long pixels = 0;
    int step = 0;
    for (auto _ : state) {
        // Whole pixels for the tile (a copy as it is), fractions for the others.
        const float shift =
            kind.angle == 0 && kind.alpha == 255 ? float(step % 8) : 0.37f * (step % 8);
        item.dst = {kind.dst.x + shift, kind.dst.y + shift, kind.dst.w, kind.dst.h};
        const float reach = std::hypot(kind.dst.w, kind.dst.h) / 2 + 2;
        item.bounds = {int(item.dst.x + item.dst.w / 2 - reach),
                       int(item.dst.y + item.dst.h / 2 - reach), int(2 * reach) + 2,
                       int(2 * reach) + 2};
        raster.draw(item, canvas.bounds(), canvas);
        pixels += long(item.dst.w * item.dst.h);
        ++step;
        benchmark::DoNotOptimize(frame->pixels);
    }
    state.SetItemsProcessed(pixels);
    state.SetLabel(kind.name);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
    SDL_FreeSurface(picture);
}
BENCHMARK(BM_DrawOfACopy)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kNanosecond);

// The whole frame drawn every frame (what every frame cost before only changes were drawn).
void BM_WholeFrameSoftwareRenderer(benchmark::State& state) {
    if (!Backend::startHeadless(kFrame)) {
        state.SkipWithError(Backend::error().c_str());
        return;
    }
    Director::shared().setDesignResolution(750.f, 1334.f);
    Director::shared().setRenderer(std::make_shared<OffscreenRenderer>(
        std::make_shared<FontCache>(), OffscreenRenderer::Drawing::EveryFrame,
        PictureStorage{state.range(0) != 0, nullptr}));
    Board b = gameScreen();
    Director::shared().runWithScene(b.scene);
    step();
    for (auto _ : state) step();
    state.SetLabel(state.range(0) ? "pictures at the size drawn" : "pictures as they are");
    finish(state);
}
BENCHMARK(BM_WholeFrameSoftwareRenderer)
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The window's renderer as chosen for this machine (with the offscreen video driver: GL through
// EGL, or SDL's software renderer), a fall and a shift.
void BM_FrameWindowRenderer(benchmark::State& state) {
    const RendererMode mode = state.range(0) ? RendererMode::Gpu : RendererMode::Software;
    if (!Backend::startWindow("Lantilo bench", kFrame, mode)) {
        state.SkipWithError(Backend::error().c_str());
        return;
    }
    Director::shared().setDesignResolution(750.f, 1334.f);
    Board b = gameScreen();
    Director::shared().runWithScene(b.scene);
    step();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 30 == 0) {
            for (int col = 4; col < 10; ++col) {
                for (int row = 0; row < 10; ++row) {
                    b.tiles[size_t(col * 10 + row)]->runAction(act::sequence(
                        {act::moveBy(0.25f, {-70.f, 0.f}), act::moveBy(0.f, {70.f, 0.f})}));
                }
            }
        }
        step();
    }
    state.SetLabel(Backend::window()->rendererName());
    finish(state);
}
BENCHMARK(BM_FrameWindowRenderer)
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Opening the window and the sound device, building the scene, decoding its pictures and fonts,
// and presenting the first frame.
void BM_StartToFirstPresentedFrame(benchmark::State& state) {
    for (auto _ : state) {
        if (!Backend::startWindow("Lantilo bench", kFrame, RendererMode::Software)) {
            state.SkipWithError(Backend::error().c_str());
            return;
        }
        Director::shared().setDesignResolution(750.f, 1334.f);
        Director::shared().runWithScene(gameScreen().scene);
        Director::shared().step(0.0);
        state.PauseTiming();
        Director::shared().reset();
        Backend::shutdown();
        state.ResumeTiming();
    }
    state.counters["cores"] = double(sysconf(_SC_NPROCESSORS_ONLN));
}
BENCHMARK(BM_StartToFirstPresentedFrame)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // A window without a display, and no sound card probing: the figures are the drawing's.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(pictureFolder());
    return 0;
}
