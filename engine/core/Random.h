// The engine's seedable random streams: one for what decides play (deals and shuffles), one for
// what only shows (effects), so that no effect ever changes a deal. Both come from one seed.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    // Deals and shuffles draw from this stream.
    static Random& deals();
    // Effects (fireworks, drop offsets) draw from this one.
    static Random& effects();
    // Seeds both streams from one seed: deals from the seed itself, effects from a value derived
    // from it.
    static void seedStreams(uint64_t seed);

    explicit Random(uint64_t seed = kDefaultSeed) : gen_(seed) {}
    void seed(uint64_t s);
    // Uniform integer in [lo, hi], both inclusive.
    int intIn(int lo, int hi);
    // Uniform float in [0, 1).
    float unit();
    // Uniform float in [lo, hi).
    float floatIn(float lo, float hi);

private:
    static constexpr uint64_t kDefaultSeed = 20261224;
    std::mt19937_64 gen_;
};

}  // namespace engine
