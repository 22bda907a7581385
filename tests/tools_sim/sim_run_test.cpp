// Whole simulator runs: the same report for the same seed whatever the worker count, the stage
// limit and star budget, the worker pool, the options, the report figures and the chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/rules/Rules.h"
#include "tests/tools_sim/sim_test_helpers.h"
#include "tools/sim/GamePlayer.h"
#include "tools/sim/Report.h"
#include "tools/sim/SimOptions.h"
#include "tools/sim/SvgChart.h"
#include "tools/sim/WorkerPool.h"

namespace simtest {
namespace {

using sim::GameResult;
using sim::StageResult;

// Runs small batches of games and checks what comes out at each later step. Options become a
// GamePlayer, the worker pool calls it with each game index, and the ordered results feed
// Report::build, whose figures go out as a table, CSV text and a chart. The run tests play real
// games, while the pool and report tests use made-up results whose figures can be worked out by
// hand. The workers share one const player, so equal results for one and several workers rest on
// play(i) depending on the index and the settings alone.
std::vector<GameResult> run(const sim::SimOptions& o, int workers) {
    const sim::GamePlayer player({o.strategy, o.seed, o.stages, o.tools, o.stars, false});
    return sim::WorkerPool::run(o.games, workers, [&](int i) { return player.play(i); }, {});
}

TEST(SimRun, SameSeedGivesTheSameReportWhateverTheWorkerCount) {
    struct Case {
        const char* what;
        sim::StrategyKind strategy;
        int stages;
        bool tools;
    } cases[] = {
        {"greedy", sim::StrategyKind::Greedy, 3, false},
        {"random with tools", sim::StrategyKind::Random, 3, true},
        {"lookahead", sim::StrategyKind::Lookahead, 1, false},
    };
    for (const Case& c : cases) {
        sim::SimOptions o;
        o.games = 6;
        o.seed = 42;
        o.strategy = c.strategy;
        o.stages = c.stages;
        o.tools = c.tools;
        // The second run alone would show state left over from the first; the run with three
        // workers would show a dependence on which thread plays which game.
        const auto alone = run(o, 1), again = run(o, 1), shared = run(o, 3);
        EXPECT_EQ(alone, again) << c.what;
        EXPECT_EQ(alone, shared) << c.what;
        const sim::Report a = sim::Report::build(alone, o), b = sim::Report::build(shared, o);
        EXPECT_EQ(a.table(), b.table()) << c.what;
        EXPECT_EQ(a.csv(), b.csv()) << c.what;
        // Equal results could also be equal failures, so the comparisons above do not replace this
        // check.
        EXPECT_EQ(a.failed, 0) << c.what << ": " << (a.failures.empty() ? "" : a.failures.front());
        o.seed = 43;
        // Without this check a player that ignored its seed would pass the comparisons above.
        EXPECT_NE(run(o, 1), alone) << c.what << ": another seed must deal other games";
    }
}

TEST(SimRun, GamesKeepTheStageLimitTheStarBudgetAndConsistentStageRecords) {
    constexpr int kStars = 4;
    const sim::GamePlayer player({sim::StrategyKind::Greedy, 7, 3, true, kStars, false});
    int toolUses = 0;
    for (int i = 0; i < 12; ++i) {
        const GameResult g = player.play(i);
        ASSERT_NE(g.end, GameResult::End::Failed) << g.error;
        ASSERT_FALSE(g.stages.empty());
        ASSERT_LE(g.stages.size(), 3u);
        // Both sums run over the whole game: the star budget is not renewed at each stage, and the
        // final score adds the bonuses to the points.
        int spent = 0, score = 0;
        for (size_t s = 0; s < g.stages.size(); ++s) {
            const StageResult& st = g.stages[s];
            EXPECT_EQ(st.stage, static_cast<int>(s) + 1);
            // Every stage but the last was passed; the last was lost unless the limit stopped the game.
            EXPECT_EQ(st.passed, s + 1 < g.stages.size() || g.end == GameResult::End::StageLimit);
            EXPECT_GT(st.moves, 0);
            // The bonus falls with the square of the tiles left: none left gives 2000, 5 left give
            // 2000 - 500 = 1500, and from 10 left on it is 0.
            EXPECT_EQ(st.bonus, std::max(0, 2000 - 20 * st.tilesLeft * st.tilesLeft));
            spent += st.dice * rules::kDiceCost + st.hammers * rules::kHammerCost;
            toolUses += st.dice + st.hammers;
            score += st.points + st.bonus;
        }
        EXPECT_LE(spent, kStars);
        EXPECT_EQ(g.finalScore, score);
        // Reaching stage 3 is not enough: a game lost there also has three records, so the last
        // must be passed too.
        EXPECT_EQ(g.end == GameResult::End::StageLimit, g.stages.size() == 3u && g.stages.back().passed);
    }
    EXPECT_GT(toolUses, 0) << "the tools were never used";
}

TEST(WorkerPool, OrdersResultsByGameIndexAndRecordsGamesThatThrow) {
    auto fake = [](int i) {
        GameResult r;
        r.index = i;
        r.finalScore = 100 * i;
        r.stages.push_back({1, true, i, 2, 3, 4, 0, 0});
        return r;
    };
    for (const int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        std::vector<int> progress;
        // Progress is packed as done * 100 + total, so the last call must give 11 * 100 + 11 =
        // 1111. The callback appends without a lock, so it relies on the pool not running two of
        // them at once.
        const std::vector<GameResult> results =
            sim::WorkerPool::run(11, workers, fake, [&](int done, int total) { progress.push_back(done * 100 + total); });
        ASSERT_EQ(results.size(), 11u);
        for (int i = 0; i < 11; ++i) EXPECT_EQ(results[i], fake(i));
        ASSERT_FALSE(progress.empty());
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_EQ(progress.back(), 11 * 100 + 11);
    }
    // A throw expression in a conditional takes the type of the other branch, so the lambda still
    // returns a GameResult. The game that throws must keep its slot, its index and the exception's
    // text.
    const std::vector<GameResult> results = sim::WorkerPool::run(
        8, 3, [&](int i) { return i == 5 ? throw std::runtime_error("out of memory") : fake(i); }, {});
    EXPECT_EQ(results[5].end, GameResult::End::Failed);
    EXPECT_EQ(results[5].index, 5);
    EXPECT_EQ(results[5].error, "out of memory");
    EXPECT_EQ(results[4], fake(4));
}

TEST(SimOptions, ParsesEveryOptionAndRefusesBadOnesWithAClearMessage) {
    sim::SimOptions o;
    std::string error;
    ASSERT_TRUE(sim::SimOptions::parse({"--games", "250", "--seed", "18446744073709551615", "--strategy",
                                        "lookahead", "--stages", "4", "--threads", "3", "--tools", "--stars", "9",
                                        "--csv", "a.csv", "--chart", "b.svg"},
                                       o, error))
        << error;
    EXPECT_EQ(o.games, 250);
    // This is the largest 64-bit unsigned value, 2^64 - 1, which a signed 64-bit parse could not
    // hold.
    EXPECT_EQ(o.seed, 18446744073709551615ull);
    EXPECT_EQ(o.strategy, sim::StrategyKind::Lookahead);
    EXPECT_EQ(o.stages, 4);
    EXPECT_EQ(o.threads, 3);
    EXPECT_TRUE(o.tools);
    EXPECT_EQ(o.stars, 9);
    EXPECT_EQ(o.csvFile, "a.csv");
    EXPECT_EQ(o.chartFile, "b.svg");

    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--games", "0"}, "--games takes a whole number from 1 to 10000000, not \"0\""},
        {{"--games", "12x"}, "--games takes a whole number from 1 to 10000000, not \"12x\""},
        {{"--threads", "-2"}, "--threads takes a whole number from 1 to 256, not \"-2\""},
        {{"--seed"}, "--seed needs a value"},
        {{"--strategy", "smart"}, "--strategy is random, greedy or lookahead, not \"smart\""},
        {{"--stars", "5"}, "--stars is the tools' budget: add --tools"},
        {{"--faithful", "--threads", "2"},
         "--faithful plays one game at a time on the one game screen: leave out --threads"},
        {{"--fast"}, "unknown option \"--fast\" (see --help)"},
    };
    for (const Case& c : cases) {
        // Fresh options and a cleared message for each case, so the exact text compared comes from
        // its own parse call.
        sim::SimOptions bad;
        error.clear();
        EXPECT_FALSE(sim::SimOptions::parse(c.args, bad, error)) << c.args.front();
        EXPECT_EQ(error, c.error);
    }
    sim::SimOptions help;
    ASSERT_TRUE(sim::SimOptions::parse({"--help"}, help, error));
    EXPECT_TRUE(help.help);
    sim::SimOptions faithful;
    ASSERT_TRUE(sim::SimOptions::parse({"--faithful"}, faithful, error)) << error;
    EXPECT_TRUE(faithful.faithful);
    EXPECT_FALSE(o.faithful);
}

// Three hand-made games: stage 1 reached by all and passed by two, stage 2 reached by two.
std::vector<GameResult> threeGames() {
    // The stage records list stage, passed, points, tiles left, bonus, moves and the two tool
    // counts. Games a and c leave end at its default, which the report counts as lost. The scores
    // fit the targets: a ends stage 2 at 1200 + 1000 = 2200, short of 2500, and c stops at 900,
    // short of 1000.
    GameResult a, b, c;
    a.index = 0;
    a.stages = {{1, true, 1200, 10, 0, 30, 0, 0}, {2, false, 1000, 20, 0, 25, 0, 0}};
    b.index = 1;
    b.stages = {{1, true, 1500, 5, 1500, 35, 0, 0}, {2, true, 2000, 0, 2000, 30, 0, 0}};
    b.end = GameResult::End::StageLimit;
    c.index = 2;
    c.stages = {{1, false, 900, 30, 0, 20, 0, 0}};
    return {a, b, c};
}

TEST(Report, CountsReachAndPassAndSpreadsPerStage) {
    sim::SimOptions o;
    const sim::Report r = sim::Report::build(threeGames(), o);
    ASSERT_EQ(r.stages.size(), 2u);
    EXPECT_EQ(r.games, 3);
    EXPECT_EQ(r.lost, 2);
    EXPECT_EQ(r.stoppedAtLimit, 1);
    const sim::StageStats& one = r.stages[0];
    EXPECT_EQ(one.target, 1000);
    EXPECT_EQ(one.reached, 3);
    EXPECT_EQ(one.passed, 2);
    EXPECT_DOUBLE_EQ(one.passRate(), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(one.points.mean, 1200.0);
    // This is the sample deviation, divided by n - 1: the squares 90000 + 0 + 90000 over 2 give
    // 90000, whose root is 300.
    EXPECT_DOUBLE_EQ(one.points.sd, 300.0);  // 900, 1200, 1500
    EXPECT_DOUBLE_EQ(one.tilesLeft.mean, 15.0);
    EXPECT_EQ(one.withBonus, 1);
    const sim::StageStats& two = r.stages[1];
    EXPECT_EQ(two.target, 2500);
    EXPECT_EQ(two.reached, 2);
    // These shares are of all 3 games, while passRate divides by the games that reached the stage:
    // for stage 2, 1 of 3 against 1 of 2.
    EXPECT_DOUBLE_EQ(two.shareReached(3), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(two.sharePassed(3), 1.0 / 3.0);
    // The score at the end of a stage includes earlier stages and bonuses: a has 2200, b has 1500
    // + 1500 + 2000 + 2000 = 7000, so the mean is 4600.
    EXPECT_DOUBLE_EQ(two.scoreAtEnd.mean, (1200 + 1000 + 3000 + 4000) / 2.0);

    const std::string csv = r.csv();
    EXPECT_EQ(csv.substr(0, csv.find('\n')).find("stage,target,games,reached,passed"), 0u);
    EXPECT_NE(csv.find("\n1,1000,3,3,2,1.0000,0.6667,0.6667,1200.0,300.0,"), std::string::npos) << csv;
    EXPECT_NE(r.table().find("games lost 2, stopped at the stage limit 1, failed 0"), std::string::npos);
}

TEST(SvgChart, PlacesEachStagePassRateAtItsHeight) {
    sim::SimOptions o;
    const std::string svg = sim::SvgChart::render(sim::Report::build(threeGames(), o));
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    const std::regex dot("<circle class=\"pass\" cx=\"[0-9.]+\" cy=\"([0-9.]+)\"");
    std::vector<double> heights;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), dot); it != std::sregex_iterator(); ++it)
        heights.push_back(std::stod((*it)[1]));
    ASSERT_EQ(heights.size(), 2u);
    // In SVG y grows downward, so a higher pass rate means a smaller cy, and the share of the plot
    // height is taken off kBottom.
    const double plot = sim::SvgChart::kBottom - sim::SvgChart::kTop;
    EXPECT_NEAR(heights[0], sim::SvgChart::kBottom - plot * 2.0 / 3.0, 0.1);  // stage 1: 2 of 3
    EXPECT_NEAR(heights[1], sim::SvgChart::kBottom - plot * 0.5, 0.1);        // stage 2: 1 of 2
    EXPECT_NE(svg.find("stage 2: 1 of 2 games passed (50.0%), target 2500"), std::string::npos);
}

}  // namespace
}  // namespace simtest
