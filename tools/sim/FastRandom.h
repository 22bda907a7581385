// A small random stream for players that draw millions of numbers: splitmix64, each output the mix
// of a counter stepped by the golden ratio.
#pragma once

#include <cstdint>

namespace sim {

class FastRandom {
public:
    static constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ull;

    explicit FastRandom(uint64_t seed) : state_(seed) {}

    // splitmix64's finalizer: spreads nearby inputs far apart.
    static uint64_t mix(uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    uint64_t next() { return mix(state_ += kGolden); }

    // A uniform integer in [0, n), n > 0: the high half of a draw times n, drawn again in the rare
    // case that would favour some results (Lemire's method).
    int below(int n) {
        const auto range = static_cast<uint64_t>(n);
        unsigned __int128 product = static_cast<unsigned __int128>(next()) * range;
        if (static_cast<uint64_t>(product) < range) {
            const uint64_t threshold = (0 - range) % range;
            while (static_cast<uint64_t>(product) < threshold)
                product = static_cast<unsigned __int128>(next()) * range;
        }
        return static_cast<int>(product >> 64);
    }

private:
    uint64_t state_;
};

}  // namespace sim
