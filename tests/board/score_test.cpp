// Score rules and the counting score label.
#include <gtest/gtest.h>

#include "board/ScoreManager.h"
#include "engine/core/Director.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/board/board_helpers.h"

namespace boardtest {
namespace {

class ScoreTest : public BoardFixture {};

TEST_F(ScoreTest, RulesTables) {
    const std::pair<int, int> groupPoints[] = {{1, 5}, {2, 20}, {3, 45}, {5, 125}, {10, 500}, {100, 50000}};
    for (auto [count, points] : groupPoints) EXPECT_EQ(ScoreManager::getScore(count), points) << count;

    const std::pair<int, int> targets[] = {{-3, 1000},    {0, 1000},     {1, 1000},     {2, 2500},  {3, 4500},
                                           {4, 7000},     {5, 9000},     {6, 11500},    {7, 14000}, {8, 17000},
                                           {9, 20000},    {10, 23500},   {11, 27000},   {12, 30500}};
    for (auto [stage, target] : targets) {
        logLines.clear();
        EXPECT_EQ(ScoreManager::getTargetScore(stage), target) << stage;
        EXPECT_EQ(hasLogLine("stage = " + std::to_string(stage) + ", error!"), stage < 1) << stage;
    }

    const std::pair<int, int> bonuses[] = {{0, 2000}, {1, 1980}, {5, 1500}, {9, 380}, {10, 0}, {11, 0}, {100, 0}};
    for (auto [remaining, bonus] : bonuses) EXPECT_EQ(ScoreManager::getBonusScore(remaining, 2000), bonus) << remaining;
}

// Step i of a count shows from + (i + 1) * delta / 20, the first at once, one every 0.1 s.
TEST_F(ScoreTest, LabelCountsInTwentyStepsBothWays) {
    const std::pair<int, int> counts[] = {{0, 20}, {1500, -500}, {100, 2000}, {2040, -20}};
    auto& director = engine::Director::shared();
    for (auto [from, delta] : counts) {
        SCOPED_TRACE(std::to_string(from) + " by " + std::to_string(delta));
        const double start = director.elapsed();
        auto shownAfter = [&](int steps) {
            return std::to_string(static_cast<int>(static_cast<float>(from) +
                                                   static_cast<float>(steps * delta) / 20.f));
        };
        manager->scoreManager->animAddScore(from, delta);
        advance(kFrame);
        EXPECT_EQ(scoreLabel->getString(), shownAfter(1));
        for (int i = 1; i < 20; ++i) {
            while (director.elapsed() - start < 0.05 + 0.1 * i) director.step(kFrame);  // between steps
            EXPECT_EQ(scoreLabel->getString(), shownAfter(i + 1)) << "step " << i;
        }
        EXPECT_EQ(scoreLabel->getString(), std::to_string(from + delta));
        advance(1.0);
        EXPECT_EQ(scoreLabel->getString(), std::to_string(from + delta));
    }
}

TEST_F(ScoreTest, AddScoreStoresTheTotalAndCountsToIt) {
    engine::Store::shared().setInt(keys::CURRENT_SCORE, 300);
    manager->scoreManager->addScore(4);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, -1), 380);
    EXPECT_TRUE(storeIsFlushed());
    advance(2.0);
    EXPECT_EQ(scoreLabel->getString(), "380");
}

TEST_F(ScoreTest, NewCountAbandonsTheOneUnderWay) {
    manager->scoreManager->addScore(2);
    advance(0.5);
    manager->scoreManager->addScore(3);
    int previous = 20;
    for (int frame = 0; frame < 200; ++frame) {
        advance(kFrame);
        const int shown = std::stoi(scoreLabel->getString());
        ASSERT_GE(shown, previous) << "frame " << frame;  // no step of the first count comes back
        previous = shown;
    }
    EXPECT_EQ(previous, 65);
}

TEST_F(ScoreTest, CountStopsWithItsOwner) {
    build({"00"});
    manager->scoreManager->animAddScore(0, 1000);
    advance(0.5);
    layer->removeChild(manager);
    manager.reset();
    const std::string shown = scoreLabel->getString();
    advance(2.0);
    EXPECT_EQ(scoreLabel->getString(), shown);
}

}  // namespace
}  // namespace boardtest
