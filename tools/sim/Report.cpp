// Per-stage figures over many games: who reaches and passes each stage, the points, the tiles
// left and the bonus, as a table, as CSV, and the summary of the run.
#include "tools/sim/Report.h"

#include <cmath>
#include <cstdio>

#include "board/ScoreManager.h"

namespace sim {
namespace {

// Reduces a batch of finished games to statistics per stage and prints them as a text table or as
// CSV. Report::build walks the games once, collecting one value per game for each stage it has a
// result for, then lets Spread::of turn each list into a mean and deviation. table and csv only
// read those fields, so they show zeros and no rows until build has filled the Report. Shares and
// pass rates are not stored but worked out from the counts while printing.
constexpr size_t kFailuresKept = 5;

// Cuts the result at 511 characters. The arguments go straight to snprintf, so each must match its
// specifier and a std::string must be passed as c_str().
std::string format(const char* fmt, auto... args) {
    char line[512];
    std::snprintf(line, sizeof line, fmt, args...);
    return line;
}

}  // namespace

Spread Spread::of(const std::vector<double>& values) {
    Spread s;
    if (values.empty()) return s;
    double sum = 0.0;
    for (double v : values) sum += v;
    s.mean = sum / static_cast<double>(values.size());
    // A single value has a mean but no spread: the divisor below would be 0, so sd keeps its 0.
    if (values.size() < 2) return s;
    double squares = 0.0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    // Divides by n - 1. For 2, 4 and 6 the mean is 4, the squares add up to 8 and sd is sqrt(8 /
    // 2) = 2.
    s.sd = std::sqrt(squares / static_cast<double>(values.size() - 1));
    return s;
}

Report Report::build(const std::vector<GameResult>& games, const SimOptions& options) {
    Report r;
    r.options = options;
    r.games = static_cast<int>(games.size());
    struct Series {
        std::vector<double> points, tiles, bonus, score;
        int passed = 0, withBonus = 0;
    };
    // Entry i holds stage i + 1, and the vector grows to the highest stage seen in any game.
    std::vector<Series> series;
    std::vector<double> finals, passedCounts;
    for (const GameResult& g : games) {
        switch (g.end) {
            case GameResult::End::Lost: ++r.lost; break;
            case GameResult::End::StageLimit: ++r.stoppedAtLimit; break;
            case GameResult::End::Failed:
                ++r.failed;
                // r.failed counts every failure, while the reasons stop at kFailuresKept so that a
                // bad run doesn't flood the table.
                if (r.failures.size() < kFailuresKept)
                    r.failures.push_back("game " + std::to_string(g.index) + ": " + g.error);
                break;
        }
        // Runs for failed games too, so their score and the stages they finished count in the
        // means.
        finals.push_back(g.finalScore);
        int score = 0, passed = 0;
        for (const StageResult& s : g.stages) {
            // Stages count from 1; a 0 would turn into a huge index once s.stage - 1 is cast to
            // size_t.
            if (s.stage < 1) continue;
            if (series.size() < static_cast<size_t>(s.stage)) series.resize(static_cast<size_t>(s.stage));
            Series& at = series[static_cast<size_t>(s.stage - 1)];
            // Added before the push below, so at.score holds the game's total including this
            // stage. Stages worth 500 + 100 and 300 + 0 give 600, then 900.
            score += s.points + s.bonus;
            at.points.push_back(s.points);
            at.tiles.push_back(s.tilesLeft);
            at.bonus.push_back(s.bonus);
            at.score.push_back(score);
            at.passed += s.passed;
            at.withBonus += s.bonus > 0;
            passed += s.passed;
            r.dice += s.dice;
            r.hammers += s.hammers;
        }
        // Pushed even when the game has no stage results, so the mean is over all games.
        passedCounts.push_back(passed);
    }
    r.finalScore = Spread::of(finals);
    r.stagesPassed = Spread::of(passedCounts);
    for (size_t i = 0; i < series.size(); ++i) {
        const Series& at = series[i];
        StageStats st;
        st.stage = static_cast<int>(i + 1);
        st.target = ScoreManager::getTargetScore(st.stage);
        // Each stage result pushed one entry, so the length of the list is the number of games
        // that reached the stage.
        st.reached = static_cast<int>(at.points.size());
        st.passed = at.passed;
        st.points = Spread::of(at.points);
        st.tilesLeft = Spread::of(at.tiles);
        st.bonus = Spread::of(at.bonus);
        st.withBonus = at.withBonus;
        st.scoreAtEnd = Spread::of(at.score);
        r.stages.push_back(st);
    }
    return r;
}

std::string Report::table() const {
    std::string out;
    // The strings made by the inner format calls live until this whole statement ends, so their
    // c_str() pointers stay valid for the outer call.
    out += format("lantilo-sim: %d games, strategy %s, seed %llu, %s, %s\n", games, strategyName(options.strategy),
                  static_cast<unsigned long long>(options.seed),
                  options.tools ? format("tools on with %d stars a game", options.stars).c_str() : "tools off",
                  options.stages > 0 ? format("stop after stage %d", options.stages).c_str()
                                     : "play until a stage is lost");
    out += format("games lost %d, stopped at the stage limit %d, failed %d\n", lost, stoppedAtLimit, failed);
    out += format("final score mean %.0f sd %.0f; stages passed mean %.2f sd %.2f", finalScore.mean, finalScore.sd,
                  stagesPassed.mean, stagesPassed.sd);
    if (options.tools) out += format("; dice used %d, hammers used %d", dice, hammers);
    out += "\n\n";
    out += "stage  target  reached  passed  pass|reached  points mean    sd  tiles mean    sd  bonus mean  "
           "with bonus  score at end\n";
    // With 200 games, 150 reaching the stage and 60 passing it, the three percentages are 75.0,
    // 30.0 and 40.0.
    for (const StageStats& s : stages)
        out += format("%5d  %6d  %6.1f%%  %5.1f%%  %11.1f%%  %11.0f  %4.0f  %10.1f  %4.1f  %10.0f  %9.1f%%  %12.0f\n",
                      s.stage, s.target, 100.0 * s.shareReached(games), 100.0 * s.sharePassed(games),
                      100.0 * s.passRate(), s.points.mean, s.points.sd, s.tilesLeft.mean, s.tilesLeft.sd,
                      s.bonus.mean, s.reached ? 100.0 * s.withBonus / s.reached : 0.0, s.scoreAtEnd.mean);
    for (const std::string& f : failures) out += "failed " + f + "\n";
    return out;
}

std::string Report::csv() const {
    std::string out =
        "stage,target,games,reached,passed,share_reached,share_passed,pass_rate_of_reached,points_mean,points_sd,"
        "tiles_left_mean,tiles_left_sd,bonus_mean,bonus_sd,share_with_bonus,score_at_end_mean,score_at_end_sd\n";
    // The 17 values must stay in the order of the header. Shares are fractions from 0 to 1 here,
    // not percentages as in the table.
    for (const StageStats& s : stages)
        out += format("%d,%d,%d,%d,%d,%.4f,%.4f,%.4f,%.1f,%.1f,%.2f,%.2f,%.1f,%.1f,%.4f,%.1f,%.1f\n", s.stage, s.target,
                      games, s.reached, s.passed, s.shareReached(games), s.sharePassed(games), s.passRate(),
                      s.points.mean, s.points.sd, s.tilesLeft.mean, s.tilesLeft.sd, s.bonus.mean, s.bonus.sd,
                      s.reached ? static_cast<double>(s.withBonus) / s.reached : 0.0, s.scoreAtEnd.mean,
                      s.scoreAtEnd.sd);
    return out;
}

}  // namespace sim
