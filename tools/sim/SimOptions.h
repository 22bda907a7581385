// The simulator's command line: options with their defaults, parsing with clear errors, the usage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/sim/Strategy.h"

namespace sim {

struct SimOptions {
    static constexpr int kDefaultStars = 6;

    int games = 100;
    uint64_t seed = 1;
    StrategyKind strategy = StrategyKind::Greedy;
    int stages = 0;  // 0: every game runs until a stage is lost
    int threads = 1;
    bool faithful = false;  // play on the game screen instead of the rules core
    bool tools = false;
    int stars = kDefaultStars;
    std::string csvFile;
    std::string chartFile;
    bool help = false;

    // Fills the options from the arguments after the program name; false with `error` set (and
    // the options unspecified) on an unknown option, a missing or bad value.
    static bool parse(const std::vector<std::string>& args, SimOptions& options, std::string& error);
    static std::string usage();
};

}  // namespace sim
