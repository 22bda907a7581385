// Score rules (group points, stage targets, stage-end bonus), the star prices of the tools and the
// counting score label.
#include "board/ScoreManager.h"

#include <string>

#include "board/rules/Rules.h"
#include "board/rules/Score.h"
#include "board/rules/Timings.h"
#include "engine/core/Actions.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"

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

bool ScoreManager::spendStars(int cost) {
    auto& store = engine::Store::shared();
    const int stars = store.getInt(keys::STAR_NUM, keys::STAR_NUM_DEFAULT);
    if (stars < cost) return false;
    store.setInt(keys::STAR_NUM, stars - cost);
    store.flush();
    return true;
}

int ScoreManager::getTargetScore(int stage) {
    if (stage < 1) engine::logWarning("stage = %d, error!", stage);
    return rules::targetScore(stage);
}

int ScoreManager::getBonusScore(int remaining, int base) {
    return rules::bonus(remaining, base);
}

void ScoreManager::addScore(int count) {
    const int gain = getScore(count);
    auto& store = engine::Store::shared();
    const int total = store.getInt(keys::CURRENT_SCORE, keys::CURRENT_SCORE_DEFAULT) + gain;
    store.setInt(keys::CURRENT_SCORE, total);
    store.flush();
    animAddScore(total - gain, gain);
}

void ScoreManager::animAddScore(int from, int delta) {
    if (!scoreLabel) return;
    const float step = static_cast<float>(delta) / static_cast<float>(kCountSteps);
    float value = static_cast<float>(from);
    scoreLabel->stopAllActions();
    for (int i = 0; i < kCountSteps; ++i) {
        scoreLabel->runAction(engine::act::sequence(
            {engine::act::wait(static_cast<float>(i) * kCountInterval),
             engine::act::call([this, value, step] { animAddScoreFunc(value, step); })}));
        value += step;
    }
}

void ScoreManager::animAddScoreFunc(float value, float step) {
    scoreLabel->setString(std::to_string(static_cast<int>(value + step)));
}
