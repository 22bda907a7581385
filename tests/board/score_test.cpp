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

// The rules core's tables (tested there) reached through the score service, with its log line for
// a stage below 1.
TEST_F(ScoreTest, RulesComeFromTheRulesCoreAndABadStageIsLogged) {
    EXPECT_EQ(ScoreManager::getScore(3), 45);
    EXPECT_EQ(ScoreManager::getBonusScore(9, 2000), 380);
    for (const auto& [stage, target] : {std::pair{-3, 1000}, {0, 1000}, {1, 1000}, {10, 23500}}) {
        logLines.clear();
        EXPECT_EQ(ScoreManager::getTargetScore(stage), target) << stage;
        EXPECT_EQ(hasLogLine("stage = " + std::to_string(stage) + ", error!"), stage < 1) << stage;
    }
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

TEST_F(ScoreTest, AClearStoresTheTotalAndCountsToIt) {
    engine::Store::shared().setInt(keys::CURRENT_SCORE, 300);
    build({"0000", "1122"});
    clearGroupAt(1, 0);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, -1), 380);
    EXPECT_TRUE(storeIsFlushed());
    advance(kFrame);
    EXPECT_EQ(scoreLabel->getString(), "304") << "the first of twenty steps";
    advance(2.0);
    EXPECT_EQ(scoreLabel->getString(), "380");
}

// Two clears in quick succession: the second count stops the first, which never comes back.
TEST_F(ScoreTest, NewCountAbandonsTheOneUnderWay) {
    manager->scoreManager->animAddScore(0, 20);
    advance(0.5);
    manager->scoreManager->animAddScore(20, 45);
    int previous = 0;
    for (int frame = 0; frame < 200; ++frame) {
        advance(kFrame);
        const int shown = std::stoi(scoreLabel->getString());
        ASSERT_GE(shown, previous) << "frame " << frame;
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
