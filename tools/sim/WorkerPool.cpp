// Plays game indices on worker threads and gathers the results by game index.
#include "tools/sim/WorkerPool.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace sim {
namespace {

// Spreads game indices over threads with a fixed stride and stores each result at its own index,
// so thread timing never changes the order of the results. An exception derived from
// std::exception becomes a result marked Failed that keeps its index and message, so one bad game
// does not end the batch. The calling thread only waits for the shared count to grow and passes it
// to the progress callback, then joins the workers.
GameResult playSafely(const WorkerPool::PlayGame& play, int index) {
    try {
        return play(index);
    } catch (const std::exception& e) {
        GameResult failed;
        failed.index = index;
        failed.end = GameResult::End::Failed;
        failed.error = e.what();
        return failed;
    }
}

}  // namespace

std::vector<GameResult> WorkerPool::run(int games, int workers, const PlayGame& play, const Progress& progress) {
    std::vector<GameResult> results(static_cast<size_t>(games));
    if (workers <= 1) {
        for (int index = 0; index < games; ++index) {
            results[index] = playSafely(play, index);
            if (progress) progress(index + 1, games);
        }
        return results;
    }

    std::mutex mutex;
    std::condition_variable finished;
    int done = 0;
    std::vector<std::thread> pool;
    // With 3 games and 8 workers only 3 threads start, but the stride stays 8, so each plays one
    // game.
    for (int w = 0; w < workers && w < games; ++w) {
        pool.emplace_back([&, w] {
            for (int index = w; index < games; index += workers) {
                results[index] = playSafely(play, index);  // each index has one writer
                const std::lock_guard<std::mutex> lock(mutex);
                ++done;
                finished.notify_one();
            }
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (int reported = 0; reported < games;) {
            // Comparing with the last reported count means no wake-up is lost: if done goes from 3
            // to 6 during the callback, the next wait returns at once and reports 6, skipping 4
            // and 5.
            finished.wait(lock, [&] { return done > reported; });
            reported = done;
            if (progress) {
                lock.unlock();
                progress(reported, games);
                lock.lock();
            }
        }
    }
    for (std::thread& t : pool) t.join();
    return results;
}

}  // namespace sim
