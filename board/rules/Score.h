// The score rules: points of a group, the target of a stage, the stage-end bonus, and the sums
// that stop at a range's end instead of overflowing.
#pragma once

namespace rules {

// kPointsFactor × count² (5, 20, 45, ...).
int points(int count);
// The total score a stage asks for; a stage below 1 asks what stage 1 asks.
int targetScore(int stage);
// base − kBonusFactor × remaining², never below 0.
int bonus(int remaining, int base);
// value + delta kept within [lo, hi], computed without overflow.
int addWithin(int value, int delta, int lo, int hi);
// value kept within [lo, hi].
int clampTo(int value, int lo, int hi);

}  // namespace rules
