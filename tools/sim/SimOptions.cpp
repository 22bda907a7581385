// The simulator's command line: options with their defaults, parsing with clear errors, the usage.
#include "tools/sim/SimOptions.h"

#include <limits>

#include "engine/core/ArgParser.h"

namespace sim {
namespace {

// Declares each command-line option once, in describe, and uses that one description both for
// parsing and for the help text. SimOptions::parse has the parser write into the caller's options
// and then rejects combinations that no single option can rule out. The defaults are the initial
// values of the fields; the help strings repeat them by hand, so change both together.
constexpr int kMostGames = 10'000'000;
constexpr int kMostThreads = 256;

// The simulator's options, bound to where parsing stores them.
engine::ArgParser describe(SimOptions& o) {
    // The accepted names come from strategyName, so they match those in the report. A new
    // StrategyKind must also be added to this list.
    std::vector<std::pair<std::string, StrategyKind>> strategies;
    for (StrategyKind kind : {StrategyKind::Random, StrategyKind::Greedy, StrategyKind::Lookahead})
        strategies.emplace_back(strategyName(kind), kind);
    engine::ArgParser p;
    p.integer("--games", "N", o.games, 1, kMostGames, "games to play (default 100)");
    p.integer("--seed", "S", o.seed, uint64_t{0}, std::numeric_limits<uint64_t>::max(),
              "game i is dealt from seed S + i (default 1)");
    p.choice("--strategy", "NAME", o.strategy, strategies,
             "random, greedy (largest group) or lookahead (default greedy)");
    // An explicit 0 is accepted and means the same as leaving the option out.
    p.integer("--stages", "K", o.stages, 0, 100000, "stop each game after stage K (default: play until a stage is lost)");
    p.integer("--threads", "T", o.threads, 1, kMostThreads, "worker threads (default 1); the report is the same for any T");
    p.flag("--faithful", o.faithful,
           "play on the real game screen, its animations and touches (one game at a time, slow)");
    p.flag("--tools", o.tools, "let the player use the dice and the hammer");
    p.integer("--stars", "N", o.stars, 0, 1'000'000, "star budget of each game for the tools (default 6)");
    p.text("--csv", "FILE", o.csvFile, "also write the per-stage figures as CSV");
    p.text("--chart", "FILE", o.chartFile, "also write an SVG chart of the pass rate against the targets");
    p.finalFlag("--help", o.help, "show this text");
    p.alias("-h", "--help");
    return p;
}

}  // namespace

bool SimOptions::parse(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
    engine::ArgParser parser = describe(options);
    if (!parser.parse(args, error)) return false;
    // Asks whether --stars was typed, because its value can't tell: --stars 6 equals the default.
    // A request for help skips this check.
    if (parser.given("--stars") && !options.tools && !options.help) {
        error = "--stars is the tools' budget: add --tools";
        return false;
    }
    // Tests the value this time, so --faithful with --threads 1 is accepted.
    if (options.faithful && options.threads > 1 && !options.help) {
        error = "--faithful plays one game at a time on the one game screen: leave out --threads";
        return false;
    }
    return true;
}

std::string SimOptions::usage() {
    // Gives the description fields to bind to; nothing is parsed into them.
    SimOptions scratch;
    return "Usage: lantilo-sim [options]\n"
           "Plays whole games of Lantilo on the game's rules and reports, per stage,\n"
           "how many games reach and pass it, the points made, the tiles left and the bonus.\n"
           "\n" +
           describe(scratch).help();
}

}  // namespace sim
