// The engine's one seedable random source; every draw the game makes goes through it.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static Random& shared();
    void seed(uint64_t s);
    // Uniform integer in [lo, hi], both inclusive.
    int intIn(int lo, int hi);
    // Uniform float in [0, 1).
    float unit();
    // Uniform float in [lo, hi).
    float floatIn(float lo, float hi);

private:
    std::mt19937_64 gen_{20261224};
};

}  // namespace engine
