// Per-stage figures over many games: who reaches and passes each stage, the points, the tiles
// left and the bonus, as a table, as CSV, and the summary of the run.
#pragma once

#include <string>
#include <vector>

#include "tools/sim/GameResult.h"
#include "tools/sim/SimOptions.h"

namespace sim {

// Mean and sample standard deviation of a series (both 0 for an empty one).
struct Spread {
    double mean = 0.0;
    double sd = 0.0;
    static Spread of(const std::vector<double>& values);
};

struct StageStats {
    int stage = 0;
    int target = 0;         // total score the stage asks for
    int reached = 0;        // games that played the stage to its end
    int passed = 0;
    Spread points;          // group points made in the stage
    Spread tilesLeft;
    Spread bonus;
    int withBonus = 0;      // games that earned a bonus above 0
    Spread scoreAtEnd;      // the game's total when the stage ended
    double shareReached(int games) const { return games ? static_cast<double>(reached) / games : 0.0; }
    double sharePassed(int games) const { return games ? static_cast<double>(passed) / games : 0.0; }
    // Pass rate of the games that reached the stage.
    double passRate() const { return reached ? static_cast<double>(passed) / reached : 0.0; }
};

class Report {
public:
    static Report build(const std::vector<GameResult>& games, const SimOptions& options);

    std::string table() const;
    std::string csv() const;

    SimOptions options;
    int games = 0;
    int lost = 0;
    int stoppedAtLimit = 0;
    int failed = 0;
    std::vector<std::string> failures;  // "game N: why", for the first few failed games
    Spread finalScore;
    Spread stagesPassed;
    int dice = 0, hammers = 0;
    std::vector<StageStats> stages;
};

}  // namespace sim
