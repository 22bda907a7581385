// Cost of one move on a full board through the board manager (the rules core's clear, collapse and
// move test, the records and pictures, the store), and the rules core's part of it alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>
#include <string>

#include "board/MahjongManager.h"
#include "board/rules/Play.h"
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
    engine::Random::seedStreams(7);
}

// Each iteration deals and builds a fresh full board (not timed), then times the first move on it:
// the group of the hint tile is searched and cleared, the board collapses and the move test runs.
// Taps are in single-tap mode, so that the one timed tap clears.
void runMoves(benchmark::State& state) {
    engine::Store::shared().setBool(keys::IS_DOUBLE_CLICK, false);
    Board board;
    MahjongManager& m = *board.manager;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Director::shared().step(10.0);  // finish the previous move's callbacks
        m.stopAllActions();
        MahjongManager::shuffleMahjongData();
        m.initMahjongs(false);
        const int start = m.play.hint().front();
        state.ResumeTiming();

        benchmark::DoNotOptimize(m.tapCell(start));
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

// The same move on the rules core alone: the tap that clears, its collapse, move test and score.
void BM_MoveOnFullBoardOnTheRulesCore(benchmark::State& state) {
    engine::Random stream(7);
    rules::RandomFrom<engine::Random> random(stream);
    for (auto _ : state) {
        state.PauseTiming();
        rules::Play play;
        play.newGame(random);
        play.startStage(random);
        const int start = play.hint().front();
        state.ResumeTiming();
        benchmark::DoNotOptimize(play.tap(start, false, random));
    }
}
BENCHMARK(BM_MoveOnFullBoardOnTheRulesCore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
