// Score rules (group points, stage targets, stage-end bonus), the star prices of the tools and the
// counting score label.
#pragma once

#include "board/rules/Rules.h"
#include "engine/core/Label.h"

class ScoreManager {
public:
    explicit ScoreManager(engine::LabelPtr scoreLabel);
    // Stops a count still running on the label, since its steps call back into this object.
    ~ScoreManager();
    ScoreManager(const ScoreManager&) = delete;
    ScoreManager& operator=(const ScoreManager&) = delete;

    // Stars paid for the dice, the hammer and continuing a lost game.
    static constexpr int kDiceCost = rules::kDiceCost;
    static constexpr int kHammerCost = rules::kHammerCost;
    static constexpr int kRetryCost = rules::kRetryCost;

    static int getScore(int count);
    static int getTargetScore(int stage);
    static int getBonusScore(int remaining, int base);
    // Takes `cost` stars from the store and flushes; false, with nothing taken, when short of them.
    static bool spendStars(int cost);

    // Adds the group's points to the stored score (with a flush) and counts the label up.
    void addScore(int count);
    // Counts the label from `from` to from + delta in 20 steps over 1.9 s.
    void animAddScore(int from, int delta);
    void animAddScoreFunc(float value, float step);

    const engine::LabelPtr& label() const { return scoreLabel; }

private:
    engine::LabelPtr scoreLabel;
};
