// What a store flush costs the main thread (the frame that asks for it), on this machine's disk and
// on a busy one whose fsync takes 50 ms; beside it, the old price of a flush that waited for its
// write. Times are wall time of the calling thread per flush (mean, p99, max); CPU is the whole
// process, writer thread included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Store.h"
#include "platform/GameKeys.h"

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

// A store in a fresh folder, holding what a game in progress holds.
class GameStore {
public:
    explicit GameStore(int fsyncDelayMs) {
        char tmpl[] = "/tmp/lantilo-store-bench-XXXXXX";
        if (mkdtemp(tmpl)) dir_ = tmpl;
        if (fsyncDelayMs > 0) {
            StoreWriter::Disk disk = StoreWriter::Disk::real();
            disk.fsync = [fsyncDelayMs](int fd) {
                std::this_thread::sleep_for(std::chrono::milliseconds(fsyncDelayMs));
                return ::fsync(fd);
            };
            store.setDisk(disk);
        }
        store.open(dir_);
        store.setInt(keys::STAR_NUM, 14);
        store.setInt(keys::CURRENT_STAGE, 4);
        store.setInt(keys::CURRENT_SCORE, 7530);
        store.setInt(keys::LAST_SCORE, 5935);
        store.setInt(keys::MAX_SCORE, 12455);
        store.setBool(keys::CAN_CONTINUE, true);
        store.setString(keys::MAHJONG, std::string(60, '3') + std::string(40, '9'));
        store.setBool(keys::IS_MUSIC_ON, true);
        store.setBool(keys::IS_DOUBLE_CLICK, true);
        store.setInt(keys::LANGUAGE_INT, 0);
        store.setString(keys::LANGUAGE_STR, "EN");
        store.setInt(keys::DAILY_GOT_DAY, 3);
        store.setBool(keys::DAILY_IS_GOT_TODAY, true);
        store.setInt(keys::DAILY_NETTIME, 1766600000);
        store.setInt(keys::DAILY_LAST_NETTIME, 1766600000);
        store.setInt(keys::ON_ENTER_CODE, 0);
        store.setInt(keys::ON_ENTER_CODE_VIDEO_CALL, 3);
    }
    ~GameStore() {
        store.waitForWrites();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    bool ok() const { return !dir_.empty(); }
    Store store;

private:
    std::string dir_;
};

// Times each flush on the calling thread; `wait` makes it wait for its write as well.
void flushes(benchmark::State& state, bool wait) {
    GameStore game(static_cast<int>(state.range(0)));
    if (!game.ok()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::vector<double> micros;
    int32_t score = 7530;
    for (auto _ : state) {
        const auto start = Clock::now();
        game.store.setInt(keys::CURRENT_SCORE, score += 5);
        benchmark::DoNotOptimize(game.store.flush());
        if (wait) game.store.waitForWrites();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}

// Both flush benchmarks run against a quick disk and a slow one, timed in real and process time.
void flushArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("fsync_delay_ms")
        ->Arg(0)
        ->Arg(50)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMicrosecond);
}

void BM_FlushOnTheMainThread(benchmark::State& state) { flushes(state, false); }
BENCHMARK(BM_FlushOnTheMainThread)->Apply(flushArgs);

void BM_FlushThatWaitsForItsWrite(benchmark::State& state) { flushes(state, true); }
BENCHMARK(BM_FlushThatWaitsForItsWrite)->Apply(flushArgs);

}  // namespace

BENCHMARK_MAIN();
