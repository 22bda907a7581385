// An SVG chart of a report: the pass rate per stage against the stage targets.
#include "tools/sim/SvgChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace sim {
namespace {

// Draws a report as one SVG string, appended piece by piece. Small lambdas in SvgChart::render map
// a stage to x and a share or a points value to y, so two scales share one plot area. SVG paints
// in document order, so the grid comes first, then the lines, then the markers on top of them.
constexpr const char* kPassColour = "#1f5fbf";
constexpr const char* kReachedColour = "#8a8a8a";
constexpr const char* kTargetColour = "#c0392b";
constexpr const char* kScoreColour = "#2e8b57";
constexpr int kMostStageLabels = 20;

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// A round axis top at or above `most`: 1, 2 or 5 times a power of ten, times the tick count.
double roundedTop(double most, int ticks) {
    // A logarithm needs a positive value. Returning the tick count makes each tick worth 1 and
    // keeps the caller from dividing by 0.
    if (most <= 0) return ticks;
    // The smallest step that would do, rounded up below. For 4200 and 5 ticks it is 840, power is
    // 100, the first fit is 10 * 100, and the top becomes 5000.
    const double raw = most / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power * ticks;
    // Reached only if floating-point rounding leaves 10 * power just under raw.
    return 10.0 * power * ticks;
}

// The strings go in unescaped, so s must hold no markup characters, and a non-empty extra must
// begin with a space to stay apart from the attribute before it.
std::string text(double x, double y, const std::string& s, const char* anchor = "middle", const char* extra = "") {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\"" + extra + ">" + s +
           "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, const char* stroke, const char* extra = "") {
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
           "\" stroke=\"" + stroke + "\"" + extra + "/>\n";
}

}  // namespace

std::string SvgChart::render(const Report& report) {
    const auto& stages = report.stages;
    const int count = static_cast<int>(stages.size());
    const double plotWidth = kRight - kLeft, plotHeight = kBottom - kTop;
    // Puts a stage in the middle of its equal slot. With 10 stages a slot is 80 wide, so stage 1
    // lies at 120 and stage 10 at 840.
    auto xOf = [&](int stage) { return kLeft + plotWidth * (stage - 0.5) / std::max(count, 1); };
    // SVG's y grows downwards, hence the subtraction: a share of 0 lies at 450, 0.5 at 250 and 1
    // at 50.
    auto yOfShare = [&](double share) { return kBottom - plotHeight * share; };
    double mostPoints = 0;
    // Targets and mean scores share the right axis, so its top must cover the larger of the two.
    for (const StageStats& s : stages) mostPoints = std::max({mostPoints, double(s.target), s.scoreAtEnd.mean});
    constexpr int kTicks = 5;
    const double pointsTop = roundedTop(mostPoints, kTicks);
    auto yOfPoints = [&](double points) { return kBottom - plotHeight * points / pointsTop; };

    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(kWidth) + "\" height=\"" +
                      num(kHeight) + "\" viewBox=\"0 0 " + num(kWidth) + " " + num(kHeight) +
                      "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    char title[200];
    std::snprintf(title, sizeof title, "Pass rate per stage against the stage targets: %d %s games, seed %llu%s",
                  report.games, strategyName(report.options.strategy),
                  static_cast<unsigned long long>(report.options.seed),
                  report.options.tools ? ", tools on" : "");
    svg += text(kWidth / 2, 28, title, "middle", " font-size=\"16\" font-weight=\"bold\"");

    // Axes, grid and ticks.
    for (int i = 0; i <= kTicks; ++i) {
        // One grid line serves both axes. With a points top of 5000, i = 2 lies at 290 and reads
        // 40% on the left and 2000 on the right.
        const double y = kBottom - plotHeight * i / kTicks;
        svg += line(kLeft, y, kRight, y, "#e0e0e0");
        svg += text(kLeft - 8, y + 4, std::to_string(100 * i / kTicks) + "%", "end");
        svg += text(kRight + 8, y + 4, std::to_string(static_cast<long long>(pointsTop * i / kTicks)), "start");
    }
    svg += line(kLeft, kTop, kLeft, kBottom, "black") + line(kRight, kTop, kRight, kBottom, "black") +
           line(kLeft, kBottom, kRight, kBottom, "black");
    // Rounds up to keep the labels few: 45 stages give a step of 3, so stages 1, 3, 6 and so on to
    // 45 are labelled. Up to 20 stages, each gets its label.
    const int labelStep = std::max(1, (count + kMostStageLabels - 1) / kMostStageLabels);
    for (int stage = 1; stage <= count; ++stage)
        if (stage == 1 || stage % labelStep == 0) svg += text(xOf(stage), kBottom + 18, std::to_string(stage));
    svg += text((kLeft + kRight) / 2, kBottom + 36, "stage");
    // The rotation centre repeats the text's own position, so the label turns in place; move both
    // together.
    svg += text(24, (kTop + kBottom) / 2, "share of games", "middle",
                (" transform=\"rotate(-90 24 " + num((kTop + kBottom) / 2) + ")\"").c_str());
    svg += text(kWidth - 16, (kTop + kBottom) / 2, "points (total score)", "middle",
                (" transform=\"rotate(90 " + num(kWidth - 16) + " " + num((kTop + kBottom) / 2) + ")\"").c_str());
    if (count == 0) svg += text((kLeft + kRight) / 2, (kTop + kBottom) / 2, "no stage was played");

    // The caller's function returns a pixel y, not a raw value, and so decides which axis a line
    // belongs to.
    auto series = [&](const char* cls, const char* colour, const char* dash,
                      const std::function<double(const StageStats&)>& y) {
        std::string points;
        for (const StageStats& s : stages) points += num(xOf(s.stage)) + "," + num(y(s)) + " ";
        return "<polyline class=\"" + std::string(cls) + "\" fill=\"none\" stroke=\"" + colour +
               "\" stroke-width=\"2\"" + dash + " points=\"" + points + "\"/>\n";
    };
    // Divides by all games, whereas the pass line below divides by the games that reached the
    // stage, so the two can cross.
    svg += series("reached", kReachedColour, " stroke-dasharray=\"6 4\"",
                  [&](const StageStats& s) { return yOfShare(s.shareReached(report.games)); });
    svg += series("score", kScoreColour, " stroke-dasharray=\"3 3\"",
                  [&](const StageStats& s) { return yOfPoints(s.scoreAtEnd.mean); });
    svg += series("target", kTargetColour, "", [&](const StageStats& s) { return yOfPoints(s.target); });
    svg += series("pass", kPassColour, "", [&](const StageStats& s) { return yOfShare(s.passRate()); });
    for (const StageStats& s : stages) {
        char tip[160];
        std::snprintf(tip, sizeof tip, "stage %d: %d of %d games passed (%.1f%%), target %d", s.stage, s.passed,
                      s.reached, 100.0 * s.passRate(), s.target);
        svg += "<circle class=\"pass\" cx=\"" + num(xOf(s.stage)) + "\" cy=\"" + num(yOfShare(s.passRate())) +
               "\" r=\"3.5\" fill=\"" + kPassColour + "\"><title>" + tip + "</title></circle>\n";
        // Shifted by half of its side of 6 to centre the square on the point, as cx and cy do for
        // the circle.
        svg += "<rect class=\"target\" x=\"" + num(xOf(s.stage) - 3) + "\" y=\"" + num(yOfPoints(s.target) - 3) +
               "\" width=\"6\" height=\"6\" fill=\"" + kTargetColour + "\"/>\n";
    }

    // Legend.
    struct Entry {
        const char* colour;
        const char* dash;
        // Colours and dashes must match those given to series above, or the legend describes the
        // wrong line.
        const char* label;
    } legend[] = {
        {kPassColour, "", "passed, of the games that reached the stage (left)"},
        {kReachedColour, " stroke-dasharray=\"6 4\"", "reached the stage, of all games (left)"},
        {kTargetColour, "", "target score of the stage (right)"},
        {kScoreColour, " stroke-dasharray=\"3 3\"", "mean total score at the end of the stage (right)"},
    };
    // The bound must equal the number of legend entries. They fill two columns row by row: i = 3
    // lands at x 480, y 528.
    for (int i = 0; i < 4; ++i) {
        const double x = kLeft + (i % 2) * 400, y = kHeight - 30 + (i / 2) * 18;
        svg += line(x, y - 4, x + 28, y - 4, legend[i].colour,
                    (std::string(" stroke-width=\"2\"") + legend[i].dash).c_str());
        svg += text(x + 34, y, legend[i].label, "start");
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace sim
