// Cost of one move on a full board: group search, clear, collapse and move test.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "board/MahjongManager.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"

namespace {

class FixedImageInfo : public engine::ImageInfo {
public:
    std::optional<engine::Size> imageSize(const std::string&) override { return engine::Size{70.f, 88.f}; }
};

// A headless scene with a manager in it, as the game screen builds it.
struct Board {
    engine::ScenePtr scene = engine::Scene::create();
    engine::LabelPtr score = engine::Label::create("0", "FZJZJT.ttf", 40.f);
    MahjongManagerPtr manager;

    Board() {
        auto layer = engine::Layer::create();
        scene->addChild(layer);
        layer->addChild(score);
        engine::Director::shared().runWithScene(scene);
        manager = MahjongManager::create(layer.get(), score, engine::Label::create("1", "FZJZJT.ttf", 40.f),
                                         engine::Label::create("1000", "FZJZJT.ttf", 40.f), engine::Node::create());
        layer->addChild(manager);
        engine::Director::shared().step(0.0);
    }
};

void setUpEngine() {
    engine::setLogSink([](const std::string&) {});
    engine::Resources::shared().setImageInfo(std::make_shared<FixedImageInfo>());
    auto& director = engine::Director::shared();
    director.reset();
    director.setDesignResolution(750.f, 1334.f);
    director.setFrameSize(750.f, 1334.f);
    engine::Random::shared().seed(7);
}

// Each iteration deals and builds a fresh full board (not timed), then times the first move on it:
// the group of the hint tile is searched and cleared, the board collapses and the move test runs.
void runMoves(benchmark::State& state) {
    Board board;
    MahjongManager& m = *board.manager;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Director::shared().step(10.0);  // finish the previous move's callbacks
        m.stopAllActions();
        MahjongManager::shuffleMahjongData();
        m.initMahjongs(false);
        const MahjongPtr start = m.clearableMahjongs.front();
        state.ResumeTiming();

        m.getSameMahjongs(start, &m.sameMahjongs, &m.visitedMahjongs, true);
        m.startClearMahjongs();
        benchmark::DoNotOptimize(m.clearableMahjongs.data());
    }
}

void BM_MoveOnFullBoard(benchmark::State& state) {
    setUpEngine();
    engine::Store::shared().resetInMemory();
    runMoves(state);
}
BENCHMARK(BM_MoveOnFullBoard)->Unit(benchmark::kMicrosecond);

// The same with the store on disk: every write of the move is flushed to the file.
void BM_MoveOnFullBoardWithStoreFile(benchmark::State& state) {
    setUpEngine();
    const auto dir = std::filesystem::temp_directory_path() / "lantilo-board-bench";
    std::filesystem::remove_all(dir);
    engine::Store::shared().resetInMemory();
    engine::Store::shared().open(dir.string());
    runMoves(state);
    engine::Store::shared().resetInMemory();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MoveOnFullBoardWithStoreFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
