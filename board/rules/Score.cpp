// The score rules: points of a group, the target of a stage, the stage-end bonus, and the sums
// that stop at a range's end instead of overflowing.
#include "board/rules/Score.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "board/rules/Rules.h"

namespace rules {
namespace {

// Squares of counts beyond any board stay inside 64 bits this way.
int64_t boundedCount(int count) { return std::min<int64_t>(std::abs(static_cast<int64_t>(count)), 1'000'000); }

int toInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

int points(int count) {
    const int64_t n = boundedCount(count);
    return toInt(kPointsFactor * n * n);
}

int targetScore(int stage) {
    if (stage < 1) return kFirstTargets.front();
    if (stage <= static_cast<int>(kFirstTargets.size())) return kFirstTargets[stage - 1];
    const int64_t beyond = static_cast<int64_t>(stage) - static_cast<int64_t>(kFirstTargets.size());
    return toInt(kFirstTargets.back() + beyond * kTargetStepAfterTable);
}

int bonus(int remaining, int base) {
    const int64_t n = boundedCount(remaining);
    return toInt(std::max<int64_t>(0, base - kBonusFactor * n * n));
}

int addWithin(int value, int delta, int lo, int hi) {
    return toInt(std::clamp<int64_t>(static_cast<int64_t>(value) + delta, lo, hi));
}

int clampTo(int value, int lo, int hi) { return std::clamp(value, lo, hi); }

}  // namespace rules
