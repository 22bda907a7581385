// Simulator speed: whole games per second on the rules core for each player, on one thread and
// on every core, and the board's group listing that the lookahead leans on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

#include "board/rules/Board.h"
#include "engine/core/Random.h"
#include "tools/sim/GamePlayer.h"
#include "tools/sim/LookaheadStrategy.h"
#include "tools/sim/WorkerPool.h"

namespace {

void countGames(benchmark::State& state, int64_t games, int64_t stages, int64_t moves) {
    state.counters["games/s"] = benchmark::Counter(static_cast<double>(games), benchmark::Counter::kIsRate);
    state.counters["stages/s"] = benchmark::Counter(static_cast<double>(stages), benchmark::Counter::kIsRate);
    state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

// Plays game after game (a new deal each) with the given player; stageLimit 0 plays to the loss.
void playGames(benchmark::State& state, sim::StrategyKind kind, int stageLimit) {
    const sim::GamePlayer player({kind, 1, stageLimit, false, 0, false});
    int index = 0;
    int64_t stages = 0, moves = 0;
    for (auto _ : state) {
        const sim::GameResult r = player.play(index++);
        for (const auto& s : r.stages) moves += s.moves;
        stages += static_cast<int64_t>(r.stages.size());
    }
    countGames(state, state.iterations(), stages, moves);
}

// The same on every core: each iteration plays a batch of games on the worker pool. Rates are per
// second of wall time; the CPU column is the process's, over all threads.
void playGamesOnEveryCore(benchmark::State& state, sim::StrategyKind kind, int stageLimit, int batch) {
    const sim::GamePlayer player({kind, 1, stageLimit, false, 0, false});
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    int first = 0;
    int64_t games = 0, stages = 0, moves = 0;
    for (auto _ : state) {
        const auto results = sim::WorkerPool::run(batch, threads, [&](int i) { return player.play(first + i); }, {});
        first += batch;
        games += batch;
        for (const auto& r : results) {
            stages += static_cast<int64_t>(r.stages.size());
            for (const auto& s : r.stages) moves += s.moves;
        }
    }
    state.counters["threads"] = threads;
    countGames(state, games, stages, moves);
}

void BM_GreedyWholeGames(benchmark::State& state) { playGames(state, sim::StrategyKind::Greedy, 0); }
void BM_RandomWholeGames(benchmark::State& state) { playGames(state, sim::StrategyKind::Random, 0); }
// The lookahead rarely loses a stage: its games are cut after three stages.
void BM_LookaheadThreeStageGames(benchmark::State& state) { playGames(state, sim::StrategyKind::Lookahead, 3); }
void BM_GreedyWholeGamesOnEveryCore(benchmark::State& state) {
    playGamesOnEveryCore(state, sim::StrategyKind::Greedy, 0, 2000);
}
void BM_LookaheadThreeStageGamesOnEveryCore(benchmark::State& state) {
    playGamesOnEveryCore(state, sim::StrategyKind::Lookahead, 3, 64);
}

rules::Board dealtBoard() {
    engine::Random stream(77);
    rules::RandomFrom<engine::Random> random(stream);
    return rules::Board::deal(random);
}

void BM_GroupsOnAFullBoard(benchmark::State& state) {
    const rules::Board board = dealtBoard();
    for (auto _ : state) benchmark::DoNotOptimize(board.groups());
}

void BM_ClearOnAFullBoard(benchmark::State& state) {
    const rules::Board board = dealtBoard();
    const rules::CellList group = board.findMove().hint;
    for (auto _ : state) {
        rules::Board b = board;
        benchmark::DoNotOptimize(b.clear(group));
    }
}

void BM_LookaheadFirstChoiceOnAFullBoard(benchmark::State& state) {
    const rules::Board board = dealtBoard();
    uint64_t seed = 1;
    for (auto _ : state) {
        sim::LookaheadStrategy lookahead(seed++);
        benchmark::DoNotOptimize(lookahead.chooseGroup(board));
    }
}

}  // namespace

BENCHMARK(BM_GreedyWholeGames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RandomWholeGames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookaheadThreeStageGames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GreedyWholeGamesOnEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_LookaheadThreeStageGamesOnEveryCore)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_GroupsOnAFullBoard)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_ClearOnAFullBoard)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_LookaheadFirstChoiceOnAFullBoard)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
