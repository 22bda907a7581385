// The score rules as the screens ask for them, and the counting score label.
#include "board/ScoreManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "board/rules/Score.h"
#include "board/rules/Timings.h"
#include "engine/core/Actions.h"
#include "engine/core/Log.h"

namespace {
constexpr int kCountSteps = rules::timing::kScoreCountSteps;
constexpr float kCountInterval = rules::timing::kScoreCountStep;
}  // namespace

ScoreManager::ScoreManager(engine::LabelPtr scoreLabel) : scoreLabel(std::move(scoreLabel)) {}

ScoreManager::~ScoreManager() {
    // A count still under way calls back into this object: stop it with its owner.
    if (scoreLabel) scoreLabel->stopAllActions();
}

int ScoreManager::getScore(int count) { return rules::points(count); }

int ScoreManager::getTargetScore(int stage) {
    if (stage < 1) engine::logWarning("stage = %d, error!", stage);
    return rules::targetScore(stage);
}

int ScoreManager::getBonusScore(int remaining, int base) {
    return rules::bonus(remaining, base);
}

void ScoreManager::animAddScore(int from, int delta) {
    if (!scoreLabel) return;
    // In double precision the sums stay exact for every 32-bit score (a float's would not above
    // 2^24, and its last step could leave the int range).
    const double step = static_cast<double>(delta) / kCountSteps;
    double value = from;
    scoreLabel->stopAllActions();
    for (int i = 0; i < kCountSteps; ++i) {
        scoreLabel->runAction(engine::act::sequence(
            {engine::act::wait(static_cast<float>(i) * kCountInterval),
             engine::act::call([this, value, step] { animAddScoreFunc(value, step); })}));
        value += step;
    }
}

void ScoreManager::animAddScoreFunc(double value, double step) {
    // A count that would pass the largest score (points on a full total) stops there.
    const double shown = std::clamp(value + step, static_cast<double>(std::numeric_limits<int>::min()),
                                    static_cast<double>(std::numeric_limits<int>::max()));
    scoreLabel->setString(std::to_string(static_cast<int>(shown)));
}
