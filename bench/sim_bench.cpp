// Simulator speed: whole games per second on one core for each player, and the board model's
// group search that the lookahead leans on.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "tools/sim/BoardModel.h"
#include "tools/sim/GamePlayer.h"
#include "tools/sim/LookaheadStrategy.h"
#include "tools/sim/SimEngine.h"

namespace {

// Plays game after game (a new deal each) with the given player; stageLimit 0 plays to the loss.
void playGames(benchmark::State& state, sim::StrategyKind kind, int stageLimit) {
    sim::SimEngine::prepare(sim::SimEngine::resourceDir());
    const sim::GamePlayer player({kind, 1, stageLimit, false, 0});
    int index = 0;
    int64_t stages = 0, moves = 0;
    for (auto _ : state) {
        const sim::GameResult r = player.play(index++);
        for (const auto& s : r.stages) moves += s.moves;
        stages += static_cast<int64_t>(r.stages.size());
    }
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["stages/s"] = benchmark::Counter(static_cast<double>(stages), benchmark::Counter::kIsRate);
    state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

void BM_GreedyWholeGames(benchmark::State& state) { playGames(state, sim::StrategyKind::Greedy, 0); }
void BM_RandomWholeGames(benchmark::State& state) { playGames(state, sim::StrategyKind::Random, 0); }
// The lookahead rarely loses a stage: its games are cut after three stages.
void BM_LookaheadThreeStageGames(benchmark::State& state) { playGames(state, sim::StrategyKind::Lookahead, 3); }

sim::BoardModel dealtBoard() {
    engine::Random::shared().seed(77);
    std::string text(100, '0');
    for (char& c : text) c = static_cast<char>('0' + engine::Random::shared().intIn(0, 4));
    return *sim::BoardModel::fromText(text);
}

void BM_BoardModelGroupsOnAFullBoard(benchmark::State& state) {
    const sim::BoardModel board = dealtBoard();
    for (auto _ : state) benchmark::DoNotOptimize(board.groups());
}

void BM_LookaheadFirstChoiceOnAFullBoard(benchmark::State& state) {
    const sim::BoardModel board = dealtBoard();
    uint64_t seed = 1;
    for (auto _ : state) {
        sim::LookaheadStrategy lookahead(seed++);
        benchmark::DoNotOptimize(lookahead.chooseGroup(board));
    }
}

}  // namespace

BENCHMARK(BM_GreedyWholeGames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomWholeGames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookaheadThreeStageGames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardModelGroupsOnAFullBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookaheadFirstChoiceOnAFullBoard)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
