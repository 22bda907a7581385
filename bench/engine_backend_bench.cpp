// Backend costs: a game-sized frame (150 tile pictures, 30 labels, 20 effect nodes at 640 x 960)
// updated and drawn by the software renderer and by the window's renderer, and the time from
// starting the backend to the first presented frame.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backend/Backend.h"
#include "engine/backend/FontCache.h"
#include "engine/backend/OffscreenRenderer.h"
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

// Five 70 x 90 tile pictures and a glow, written once into a temporary folder.
const std::string& pictureFolder() {
    static const std::string folder = [] {
        std::string dir = (std::filesystem::temp_directory_path() / ("lantilo-bench-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        for (int kind = 0; kind < 5; ++kind) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 70, 90, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 240, 235, 220, 255));
            SDL_Rect face{8, 10, 54, 70};
            SDL_FillRect(s, &face, SDL_MapRGBA(s->format, 40 * kind, 120, 200 - 30 * kind, 255));
            IMG_SavePNG(s, (dir + "/tile" + std::to_string(kind) + ".png").c_str());
            SDL_FreeSurface(s);
        }
        SDL_Surface* glow = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(glow, nullptr, SDL_MapRGBA(glow->format, 255, 240, 160, 160));
        IMG_SavePNG(glow, (dir + "/glow.png").c_str());
        SDL_FreeSurface(glow);
        return dir;
    }();
    return folder;
}

std::string fontFile() {
    // The game's font next to this source, else a system one.
    const auto game = std::filesystem::path(__FILE__).parent_path().parent_path() / "res" / "FZJZJT.ttf";
    return std::filesystem::exists(game) ? game.string() : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

// The play screen's load: a board of tiles plus a falling row, score and tool labels (one of them
// counting every frame), and spinning, fading, tinted effect nodes. With `modulateAll`, every
// tile is also tinted and faded, the software renderer's worst case.
ScenePtr gameSizedScene(bool modulateAll) {
    Resources::shared().setSearchPaths({pictureFolder()});
    auto scene = Scene::create();
    for (int i = 0; i < 150; ++i) {
        auto tile = Sprite::create("tile" + std::to_string(i % 5) + ".png");
        tile->setPosition(40.f + 72.f * (i % 10), 160.f + 75.f * float(i / 10));
        if (modulateAll) {
            tile->setColor({255, 220, 200});
            tile->setOpacity(230);
        }
        scene->addChild(tile);
    }
    const std::string font = fontFile();
    for (int i = 0; i < 30; ++i) {
        auto label = Label::create(std::to_string(1000 * i), font, 24.f + float(i % 4) * 8.f);
        label->setPosition(60.f + 110.f * (i % 6), 1300.f - 40.f * float(i / 6));
        if (i == 0) label->enableOutline({0, 0, 0, 255}, 2);  // the score, counting every frame
        scene->addChild(label, 2);
    }
    for (int i = 0; i < 20; ++i) {
        auto glow = Sprite::create("glow.png");
        glow->setPosition(80.f + 30.f * i, 600.f);
        glow->setColor({255, 200, 120});
        glow->runAction(act::repeatForever(act::spawn(
            {act::rotateBy(0.8f, 360.f), act::sequence({act::fadeTo(0.4f, 60), act::fadeTo(0.4f, 255)}),
             act::sequence({act::scaleTo(0.4f, 1.6f), act::scaleTo(0.4f, 1.f)})})));
        scene->addChild(glow, 3);
    }
    return scene;
}

// Steps a frame of 1/60 s and moves the counting score label on.
void frame(const ScenePtr& scene, int& score) {
    auto label = std::static_pointer_cast<Label>(scene->getChildren()[150]);
    label->setString(std::to_string(score += 5));
    Director::shared().step(1.0 / 60.0);
}

void runFrames(benchmark::State& state, const ScenePtr& scene) {
    Director::shared().runWithScene(scene);
    int score = 0;
    frame(scene, score);  // load pictures and fonts before timing
    for (auto _ : state) frame(scene, score);
    state.counters["cores"] = double(sysconf(_SC_NPROCESSORS_ONLN));
}

void BM_FrameSoftwareRenderer(benchmark::State& state) {
    if (!Backend::startHeadless(kFrame)) {
        state.SkipWithError(Backend::error().c_str());
        return;
    }
    // Drawing every frame (a headless start draws only when a screenshot is asked for).
    Director::shared().setRenderer(std::make_shared<OffscreenRenderer>(
        std::make_shared<FontCache>(), OffscreenRenderer::Drawing::EveryFrame));
    Director::shared().setDesignResolution(750.f, 1334.f);
    runFrames(state, gameSizedScene(state.range(0) != 0));
    state.SetLabel(state.range(0) ? "software, every tile tinted and faded" : "software");
    Director::shared().reset();
    Backend::shutdown();
}
BENCHMARK(BM_FrameSoftwareRenderer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The headless start as the game uses it: frames are stepped, drawing waits for a screenshot.
void BM_FrameHeadlessDrawingOnDemand(benchmark::State& state) {
    if (!Backend::startHeadless(kFrame)) {
        state.SkipWithError(Backend::error().c_str());
        return;
    }
    Director::shared().setDesignResolution(750.f, 1334.f);
    runFrames(state, gameSizedScene(false));
    Director::shared().reset();
    Backend::shutdown();
}
BENCHMARK(BM_FrameHeadlessDrawingOnDemand)->Unit(benchmark::kMillisecond);

void BM_FrameWindowRenderer(benchmark::State& state) {
    if (!Backend::startWindow("Lantilo bench", kFrame)) {
        state.SkipWithError(Backend::error().c_str());
        return;
    }
    Director::shared().setDesignResolution(750.f, 1334.f);
    runFrames(state, gameSizedScene(state.range(0) != 0));
    const std::string name = Backend::window()->rendererName();
    state.SetLabel(name + (state.range(0) ? ", every tile tinted and faded" : ""));
    Director::shared().reset();
    Backend::shutdown();
}
BENCHMARK(BM_FrameWindowRenderer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Opening the window and the sound device, building the scene, decoding its pictures and fonts,
// and presenting the first frame.
void BM_StartToFirstPresentedFrame(benchmark::State& state) {
    for (auto _ : state) {
        if (!Backend::startWindow("Lantilo bench", kFrame)) {
            state.SkipWithError(Backend::error().c_str());
            return;
        }
        Director::shared().setDesignResolution(750.f, 1334.f);
        Director::shared().runWithScene(gameSizedScene(false));
        Director::shared().step(0.0);
        state.PauseTiming();
        Director::shared().reset();
        Backend::shutdown();
        state.ResumeTiming();
    }
    state.counters["cores"] = double(sysconf(_SC_NPROCESSORS_ONLN));
}
BENCHMARK(BM_StartToFirstPresentedFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    // A window without a display, and no sound card probing: the figures are the drawing's.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(pictureFolder());
    return 0;
}
