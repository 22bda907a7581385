// The seedable random streams, with draws that give the same numbers on every platform.
#include "engine/core/Random.h"

#include <utility>

namespace engine {

namespace {

// splitmix64: a seed well apart from its input, so the two streams never run alike.
uint64_t derivedSeed(uint64_t seed) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

Random& Random::deals() {
    static Random stream(kDefaultSeed);
    return stream;
}

Random& Random::effects() {
    static Random stream(derivedSeed(kDefaultSeed));
    return stream;
}

void Random::seedStreams(uint64_t seed) {
    deals().seed(seed);
    effects().seed(derivedSeed(seed));
}

void Random::seed(uint64_t s) { gen_.seed(s); }

int Random::intIn(int lo, int hi) {
    if (lo > hi) std::swap(lo, hi);
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Rejecting the low remainder makes every value of the range equally likely.
    const uint64_t threshold = (0 - range) % range;
    uint64_t x = gen_();
    while (x < threshold) x = gen_();
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(x % range));
}

float Random::unit() { return static_cast<float>(gen_() >> 40) / 16777216.f; }

float Random::floatIn(float lo, float hi) {
    const float v = lo + (hi - lo) * unit();
    return v < hi || lo == hi ? v : lo;
}

}  // namespace engine
