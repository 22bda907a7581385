// The score rules as the screens ask for them (group points, stage targets, stage-end bonus, from
// the rules core) and the counting score label.
#pragma once

#include "engine/core/Label.h"

class ScoreManager {
public:
    explicit ScoreManager(engine::LabelPtr scoreLabel);
    // Stops a count still running on the label, since its steps call back into this object.
    ~ScoreManager();
    ScoreManager(const ScoreManager&) = delete;
    ScoreManager& operator=(const ScoreManager&) = delete;

    static int getScore(int count);
    static int getTargetScore(int stage);
    static int getBonusScore(int remaining, int base);

    // Counts the label from `from` to from + delta in 20 steps over 1.9 s.
    void animAddScore(int from, int delta);
    void animAddScoreFunc(double value, double step);

    const engine::LabelPtr& label() const { return scoreLabel; }

private:
    engine::LabelPtr scoreLabel;
};
