// Plays game indices 0..games-1 on worker threads and gathers the results by game index, so that
// the report is the same whatever the number of workers.
#pragma once

#include <functional>
#include <vector>

#include "tools/sim/GameResult.h"

namespace sim {

class WorkerPool {
public:
    // Must be safe to call from several threads at once (a game on the rules core is).
    using PlayGame = std::function<GameResult(int index)>;
    // Told how many games are done, on the calling thread, as they finish.
    using Progress = std::function<void(int done, int total)>;

    // With one worker the games are played on the calling thread. Worker w plays the indices
    // w, w + workers, ...; a game that throws is recorded as failed with the reason.
    static std::vector<GameResult> run(int games, int workers, const PlayGame& play, const Progress& progress);
};

}  // namespace sim
