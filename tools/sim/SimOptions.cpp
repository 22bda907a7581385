// The simulator's command line: options with their defaults, parsing with clear errors, the usage.
#include "tools/sim/SimOptions.h"

#include <charconv>
#include <limits>

namespace sim {
namespace {

constexpr int kMostGames = 10'000'000;
constexpr int kMostThreads = 256;

template <typename T>
bool readNumber(const std::string& text, T lo, T hi, T& out) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi) return false;
    out = value;
    return true;
}

}  // namespace

bool SimOptions::parse(const std::vector<std::string>& args, SimOptions& options, std::string& error) {
    bool starsGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto number = [&](auto lo, auto hi, auto& out) {
            std::string text;
            if (!value(text)) return false;
            if (readNumber(text, lo, hi, out)) return true;
            error = arg + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                    ", not \"" + text + "\"";
            return false;
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--games") {
            if (!number(1, kMostGames, options.games)) return false;
        } else if (arg == "--seed") {
            if (!number(uint64_t{0}, std::numeric_limits<uint64_t>::max(), options.seed)) return false;
        } else if (arg == "--stages") {
            if (!number(0, 100000, options.stages)) return false;
        } else if (arg == "--threads") {
            if (!number(1, kMostThreads, options.threads)) return false;
        } else if (arg == "--stars") {
            if (!number(0, 1'000'000, options.stars)) return false;
            starsGiven = true;
        } else if (arg == "--tools") {
            options.tools = true;
        } else if (arg == "--strategy") {
            std::string name;
            if (!value(name)) return false;
            const auto kind = strategyFromName(name);
            if (!kind) {
                error = "--strategy is random, greedy or lookahead, not \"" + name + "\"";
                return false;
            }
            options.strategy = *kind;
        } else if (arg == "--csv") {
            if (!value(options.csvFile)) return false;
        } else if (arg == "--chart") {
            if (!value(options.chartFile)) return false;
        } else {
            error = "unknown option \"" + arg + "\" (see --help)";
            return false;
        }
    }
    if (starsGiven && !options.tools) {
        error = "--stars is the tools' budget: add --tools";
        return false;
    }
    return true;
}

std::string SimOptions::usage() {
    return "Usage: lantilo-sim [options]\n"
           "Plays whole games of Lantilo headless on the real board rules and reports, per stage,\n"
           "how many games reach and pass it, the points made, the tiles left and the bonus.\n"
           "\n"
           "  --games N          games to play (default 100)\n"
           "  --seed S           game i is dealt from seed S + i (default 1)\n"
           "  --strategy NAME    random, greedy (largest group) or lookahead (default greedy)\n"
           "  --stages K         stop each game after stage K (default: play until a stage is lost)\n"
           "  --threads T        worker processes (default 1); the report is the same for any T\n"
           "  --tools            let the player use the dice and the hammer\n"
           "  --stars N          star budget of each game for the tools (default 6)\n"
           "  --csv FILE         also write the per-stage figures as CSV\n"
           "  --chart FILE       also write an SVG chart of the pass rate against the targets\n"
           "  --help             show this text\n";
}

}  // namespace sim
