// How the simulator chooses the next group to clear, and the named strategies it offers.
#include "tools/sim/Strategy.h"

#include "tools/sim/GreedyStrategy.h"
#include "tools/sim/LookaheadStrategy.h"
#include "tools/sim/RandomStrategy.h"

namespace sim {

// Converts strategy kinds to names and back, and builds the player for a kind. The lookup compares
// against strategyName, so each spelling stands in one place, and an unknown name gives nullopt. A
// new kind needs a case in both switches and an entry in this loop.
std::optional<StrategyKind> strategyFromName(const std::string& name) {
    for (StrategyKind kind : {StrategyKind::Random, StrategyKind::Greedy, StrategyKind::Lookahead})
        if (name == strategyName(kind)) return kind;
    return std::nullopt;
}

const char* strategyName(StrategyKind kind) {
    switch (kind) {
        case StrategyKind::Random: return "random";
        case StrategyKind::Greedy: return "greedy";
        case StrategyKind::Lookahead: return "lookahead";
    }
    return "?";
}

std::unique_ptr<Strategy> makeStrategy(StrategyKind kind, uint64_t seed) {
    switch (kind) {
        case StrategyKind::Random: return std::make_unique<RandomStrategy>(seed);
        // Greedy is built without the seed, which only the other two receive.
        case StrategyKind::Greedy: return std::make_unique<GreedyStrategy>();
        case StrategyKind::Lookahead: return std::make_unique<LookaheadStrategy>(seed);
    }
    return nullptr;
}

}  // namespace sim
