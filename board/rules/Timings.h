// The durations, in seconds, that the board's scheduled steps and the animations share: the board
// waits exactly as long as the animation it waits for takes.
#pragma once

namespace rules::timing {

// Stage opening: the stage and target labels slide in, hold, slide out; then the tiles drop.
inline constexpr float kOpeningSlideIn = 1.0f;
inline constexpr float kOpeningHold = 0.5f;
inline constexpr float kOpeningSlideOut = 1.0f;
inline constexpr float kOpening = kOpeningSlideIn + kOpeningHold + kOpeningSlideOut;

// A clear's tiles start their effects one step apart, up to a limit of staggered tiles; at the
// end of a stage the left-over tiles go slower and fewer are staggered.
inline constexpr float kClearStep = 0.1f;
inline constexpr int kClearLimit = 20;
inline constexpr float kStageEndClearStep = 0.2f;
inline constexpr int kStageEndClearLimit = 10;

// Collapse: a falling tile hops up, then drops; shifting columns slide in one move.
inline constexpr float kFallHop = 0.1f;
inline constexpr float kFallDrop = 0.15f;
inline constexpr float kFall = kFallHop + kFallDrop;
inline constexpr float kShift = 0.1f;

// Stage end: the left-over tiles blink, are cleared, the fireworks come, the bonus is counted
// into the score (a lift, then steps), and a pause before the next stage or the dialog.
inline constexpr float kBlinkAfter = 0.2f;
inline constexpr float kBlink = 1.5f;
inline constexpr float kFireToBonus = 1.5f;
inline constexpr float kBonusLift = 0.3f;
inline constexpr int kBonusCountSteps = 20;
inline constexpr float kBonusCountStep = 0.1f;
inline constexpr float kBonusCount = kBonusLift + static_cast<float>(kBonusCountSteps) * kBonusCountStep;
inline constexpr float kEndPause = 2.0f;

// Shuffle: the old pictures shrink away, then the new ones grow; a stage ended by a shuffle
// shows its end after both.
inline constexpr float kShuffleShrink = 0.2f;
inline constexpr float kShuffleGrow = 0.2f;
inline constexpr float kShuffleEnd = kShuffleShrink + kShuffleGrow;

// The hint shows after this long without an accepted touch.
inline constexpr float kHintIdle = 5.0f;

// The score label counts to a new value in steps.
inline constexpr int kScoreCountSteps = 20;
inline constexpr float kScoreCountStep = 0.1f;

}  // namespace rules::timing
