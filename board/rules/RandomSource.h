// Where the rules draw random numbers from: a stream the caller passes in, so that what a deal or
// a shuffle draws never depends on anything else that draws.
#pragma once

namespace rules {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform integer in [lo, hi], both inclusive.
    virtual int intIn(int lo, int hi) = 0;
};

// Any generator with intIn(lo, hi) as a source.
template <class Generator>
class RandomFrom final : public RandomSource {
public:
    explicit RandomFrom(Generator& generator) : generator_(generator) {}
    int intIn(int lo, int hi) override { return generator_.intIn(lo, hi); }

private:
    Generator& generator_;
};

}  // namespace rules
