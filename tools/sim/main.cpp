// lantilo-sim: plays many games headless on the real board rules and reports per stage.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/sim/GamePlayer.h"
#include "tools/sim/ProgressBar.h"
#include "tools/sim/Report.h"
#include "tools/sim/SimEngine.h"
#include "tools/sim/SimOptions.h"
#include "tools/sim/SvgChart.h"
#include "tools/sim/WorkerPool.h"

namespace {

bool writeFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    bool written;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        written = out && (out << text) && out.flush();
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());  // no half-written file is left behind
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    sim::SimOptions options;
    std::string error;
    if (!sim::SimOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "lantilo-sim: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(sim::SimOptions::usage().c_str(), stdout);
        return 0;
    }

    sim::SimEngine::prepare(sim::SimEngine::resourceDir());
    sim::GamePlayer player({options.strategy, options.seed, options.stages, options.tools, options.stars});
    sim::ProgressBar bar(stderr);
    std::vector<sim::GameResult> results;
    const bool complete = sim::WorkerPool::run(
        options.games, options.threads, [&player](int index) { return player.play(index); },
        [&bar](int done, int total) { bar.update(done, total); }, results, error);
    bar.finish();
    if (!complete) {
        std::fprintf(stderr, "lantilo-sim: %s\n", error.c_str());
        return 1;
    }

    const sim::Report report = sim::Report::build(results, options);
    std::fputs(report.table().c_str(), stdout);
    int status = report.failed > 0 ? 1 : 0;
    if (!options.csvFile.empty() && !writeFile(options.csvFile, report.csv())) {
        std::fprintf(stderr, "lantilo-sim: cannot write %s\n", options.csvFile.c_str());
        status = 1;
    }
    if (!options.chartFile.empty() && !writeFile(options.chartFile, sim::SvgChart::render(report))) {
        std::fprintf(stderr, "lantilo-sim: cannot write %s\n", options.chartFile.c_str());
        status = 1;
    }
    return status;
}
