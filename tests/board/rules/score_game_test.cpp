// The score rules and the game's numbers: points, targets, bonus, the stage result, stars, the
// continue, and extreme saved values that must neither overflow nor go negative.
#include <gtest/gtest.h>

#include <climits>

#include "board/rules/Game.h"
#include "board/rules/Rules.h"
#include "board/rules/Score.h"

namespace rulestest {
namespace {

TEST(RulesScore, Tables) {
    // Each value is 5 * n * n: 3 tiles give 45 and 100 give 50000.
    const std::pair<int, int> points[] = {{1, 5}, {2, 20}, {3, 45}, {5, 125}, {10, 500}, {100, 50000}};
    for (const auto& [count, expected] : points) EXPECT_EQ(rules::points(count), expected) << count;

    // Stages below 1 count as stage 1. From stage 9 on each stage adds 3500, so stage 100000 needs
    // 20000 + 3500 * 99991 = 349988500.
    const std::pair<int, int> targets[] = {{0, 1000},   {-5, 1000},   {1, 1000},   {2, 2500},   {3, 4500},
                                           {4, 7000},   {5, 9000},    {6, 11500},  {7, 14000},  {8, 17000},
                                           {9, 20000},  {10, 23500},  {11, 27000}, {100000, 349988500}};
    for (const auto& [stage, expected] : targets) EXPECT_EQ(rules::targetScore(stage), expected) << stage;

    // The bonus is 2000 - 20 * n * n and never drops below 0: nine tiles leave 380, ten leave
    // exactly 0, and eleven would give -420. INT_MAX checks that squaring a huge count does not
    // wrap round.
    const std::pair<int, int> bonuses[] = {{0, 2000}, {1, 1980}, {5, 1500}, {9, 380}, {10, 0}, {11, 0}, {INT_MAX, 0}};
    for (const auto& [left, expected] : bonuses) EXPECT_EQ(rules::bonus(left, rules::kBonusBase), expected) << left;
}

TEST(RulesScore, SumsStopAtTheEndsOfTheirRange) {
    // The last two arguments are the bounds. The exact sum of the first two would leave the int
    // range here, so it has to be limited without overflowing first.
    EXPECT_EQ(rules::addWithin(INT_MAX, 6, 0, INT_MAX), INT_MAX);
    EXPECT_EQ(rules::addWithin(INT_MIN, -6, INT_MIN, 0), INT_MIN);
    EXPECT_EQ(rules::addWithin(10, -20, 0, 100), 0);
    EXPECT_EQ(rules::addWithin(10, 20, 0, 100), 30);
    EXPECT_EQ(rules::targetScore(INT_MAX), INT_MAX) << "a target beyond 32 bits stops at the largest";
    // The square of this count is far beyond an int, so the result stops at the top as well.
    EXPECT_EQ(rules::points(INT_MAX), INT_MAX);
}

// 777 and 42 are markers that no case produces by itself, so a test can tell whether settling a
// stage wrote lastScore and lastStage or left them alone.
rules::Game gameAt(int stage, int score, int maxScore = 0) {
    rules::Game g;
    g.stage = stage;
    g.score = score;
    g.maxScore = maxScore;
    g.lastScore = 777;
    g.lastStage = 42;
    g.canContinue = true;
    return g;
}

TEST(RulesGame, StageIsSettledAgainstTheTotalScore) {
    struct Case {
        const char* what;
        int stage, score, maxScore, tilesLeft;
        int finalScore;
        bool passed;
    };
    // The score is the total before the bonus, and the bonus is added before the comparison. Nine
    // left in stage 2 gives 2120 + 380 = 2500, just the target, and meeting it is enough. In stage
    // 5, 8020 stays under 9000, so that game is lost although it beats the old best of 100.
    const Case cases[] = {
        {"empty board", 1, 20, 0, 0, 2020, true},
        {"ten left, short", 1, 20, 0, 10, 20, false},
        {"target met exactly", 1, 1000, 0, 10, 1000, true},
        {"one point short", 1, 999, 0, 10, 999, false},
        {"nine left meets stage 2", 2, 2120, 0, 9, 2500, true},
        {"loss above the best score", 5, 8020, 100, 10, 8020, false},
        {"pass below the best score", 1, 520, 99999, 0, 2520, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rules::Game g = gameAt(c.stage, c.score, c.maxScore);
        const rules::StageEnd end = g.settleStage(c.tilesLeft);
        EXPECT_EQ(end.passed, c.passed);
        EXPECT_EQ(end.target, rules::targetScore(c.stage));
        EXPECT_EQ(g.score, c.finalScore);
        EXPECT_EQ(g.canContinue, c.passed);
        // A pass and a loss write different fields. A pass moves the stage on and saves the score
        // as lastScore. A loss saves the stage in lastStage and sets stage back to 1, leaving
        // lastScore as the point a continue returns to.
        if (c.passed) {
            EXPECT_EQ(g.stage, c.stage + 1);
            EXPECT_EQ(g.lastScore, c.finalScore);
            EXPECT_EQ(g.lastStage, 42);
            EXPECT_EQ(g.maxScore, std::max(c.maxScore, c.finalScore));
            // The comparison is strict: only a total above the old best counts as a new one.
            EXPECT_EQ(end.newBest, c.finalScore > c.maxScore);
        } else {
            EXPECT_EQ(g.stage, 1);
            EXPECT_EQ(g.lastStage, c.stage);
            EXPECT_EQ(g.lastScore, 777);
            EXPECT_EQ(g.maxScore, c.maxScore) << "a loss never updates the best score";
            EXPECT_FALSE(end.newBest);
        }
    }
}

TEST(RulesGame, ContinueReplaysTheLostStageFromTheLastPassedScore) {
    rules::Game g = gameAt(1, 980);
    g.settleStage(10);  // 980 + 0 < 1000: lost
    // Six stars are exactly the price, so the 0 left at the end also pins the cost of a continue.
    g.stars = 6;
    ASSERT_TRUE(g.spendStars(rules::kRetryCost));
    const rules::Restart restart = g.restartLostStage();
    EXPECT_EQ(restart.fromScore, 980);
    // 777 is the lastScore set by gameAt. The loss left it untouched, which is what lets the
    // restart go back to it.
    EXPECT_EQ(restart.toScore, 777);
    EXPECT_EQ(g.stage, 1);
    EXPECT_EQ(g.score, 777);
    EXPECT_TRUE(g.canContinue);
    EXPECT_EQ(g.stars, 0);
}

TEST(RulesGame, NewGameKeepsStarsAndTheBestScore) {
    rules::Game g = gameAt(7, 15000, 16000);
    g.stars = 9;
    // Starts from a lost game, so the check below shows that a new game makes the continue
    // available again.
    g.canContinue = false;
    g.startNew();
    EXPECT_EQ(g.stage, 1);
    EXPECT_EQ(g.score, 0);
    EXPECT_EQ(g.lastScore, 0);
    EXPECT_TRUE(g.canContinue);
    EXPECT_EQ(g.stars, 9);
    EXPECT_EQ(g.maxScore, 16000);
}

TEST(RulesGame, StarsAreSpentOnlyWhenThereAreEnough) {
    // Each cost is tried with exactly enough stars and with one too few. A refused payment must
    // leave the stars as they were, with no part taken.
    const std::tuple<int, int, bool, int> cases[] = {
        {3, 3, true, 0}, {2, 3, false, 2}, {1, 1, true, 0}, {0, 1, false, 0}, {6, 6, true, 0}, {5, 6, false, 5}};
    for (const auto& [stars, cost, spent, left] : cases) {
        rules::Game g;
        g.stars = stars;
        EXPECT_EQ(g.spendStars(cost), spent) << stars << " stars, cost " << cost;
        EXPECT_EQ(g.stars, left);
    }
}

// Saved values at the edge of 32 bits: read into range, then every sum stays in range.
TEST(RulesGame, ExtremeSavedNumbersStayInRange) {
    // Every field but canContinue gets an extreme or invalid value, except that the score of
    // INT_MAX - 3 is still in range and must come through unchanged.
    rules::Game saved;
    saved.stars = INT_MAX;
    saved.stage = 1'000'000'000;
    saved.score = INT_MAX - 3;
    saved.lastScore = INT_MIN;
    saved.lastStage = -7;
    saved.maxScore = INT_MAX;
    saved.canContinue = true;
    rules::Game g = saved.clamped();
    EXPECT_EQ(g.stars, rules::kMostStars);
    EXPECT_EQ(g.stage, rules::kMostStage);
    EXPECT_EQ(g.score, INT_MAX - 3);
    EXPECT_EQ(g.lastScore, 0);
    EXPECT_EQ(g.lastStage, 1);

    // The stars already stand at their limit, so the reward adds nothing.
    g.addStars(rules::kVideoRewardStars);
    EXPECT_EQ(g.stars, rules::kMostStars);
    EXPECT_GT(g.target(), 0);
    // A hundred tiles are worth 50000, far more than the 3 points of room left, so the score stops
    // at its maximum.
    g.addPoints(rules::points(100));
    EXPECT_EQ(g.score, rules::kMostScore);
    // An empty board adds the full bonus of 2000 to a score already at its maximum. The stage is
    // still passed, and neither the score nor the stage number goes past its end.
    const rules::StageEnd end = g.settleStage(0);
    EXPECT_EQ(g.score, rules::kMostScore);
    EXPECT_TRUE(end.passed);
    EXPECT_EQ(g.stage, rules::kMostStage) << "the stage stops at the end of its range";
    EXPECT_EQ(rules::Game().clamped(), rules::Game()) << "a fresh game is in range";
}

}  // namespace
}  // namespace rulestest
