// Plays game indices 0..games-1 in forked worker processes (the engine is one per process) and
// gathers the results over pipes, ordered by game index whatever the number of workers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/sim/GameResult.h"

namespace sim {

class WorkerPool {
public:
    using PlayGame = std::function<GameResult(int index)>;
    // Told how many games are done after each one arrives.
    using Progress = std::function<void(int done, int total)>;

    // With one worker the games are played in this process. Worker w plays the indices
    // w, w + workers, ... Returns false with `error` set when a worker dies or sends garbage; the
    // results are then incomplete.
    static bool run(int games, int workers, const PlayGame& play, const Progress& progress,
                    std::vector<GameResult>& results, std::string& error);
};

}  // namespace sim
