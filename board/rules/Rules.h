// The rule constants: board size, tile kinds, points, bonus, stage targets, star prices and the
// ranges every stored number is kept in.
#pragma once

#include <array>
#include <limits>

namespace rules {

inline constexpr int kRows = 10;
inline constexpr int kCols = 10;
inline constexpr int kCells = kRows * kCols;
inline constexpr int kKinds = 5;         // live tiles are of kind 0 .. kKinds - 1
inline constexpr int kEmptyKind = 9;     // an empty cell
inline constexpr char kEmptyChar = '9';  // an empty cell in the board text

// A group of n tiles scores kPointsFactor × n².
inline constexpr int kPointsFactor = 5;
// The stage-end bonus: kBonusBase − kBonusFactor × n² for n tiles left, never below 0; it is
// positive only with kMostTilesForBonus tiles or fewer left.
inline constexpr int kBonusBase = 2000;
inline constexpr int kBonusFactor = 20;
inline constexpr int kMostTilesForBonus = 9;
// A group of this size or more earns the praise picture.
inline constexpr int kPraiseFrom = 5;

// Total score a stage asks for: a table for the first stages, then a fixed step per stage.
inline constexpr std::array<int, 9> kFirstTargets = {1000, 2500, 4500, 7000, 9000, 11500, 14000, 17000, 20000};
inline constexpr int kTargetStepAfterTable = 3500;

// Stars paid for the dice, the hammer (per tile hit) and continuing a lost stage.
inline constexpr int kDiceCost = 3;
inline constexpr int kHammerCost = 1;
inline constexpr int kRetryCost = 6;
// Stars a watched video earns.
inline constexpr int kVideoRewardStars = 6;

// Ranges of the game's numbers: a stored value outside is taken at the nearest end, and sums stop
// at the upper end instead of overflowing. The stage stops far beyond any real game, where its
// target still fits 32 bits.
inline constexpr int kMostStage = 100'000;
inline constexpr int kMostScore = std::numeric_limits<int>::max();
inline constexpr int kMostStars = std::numeric_limits<int>::max();

}  // namespace rules
