// lantilo-sim: plays many games on the game's rules and reports per stage.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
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

// Parses the options, plays the requested games through the worker pool and builds one report that
// feeds the table, the CSV file and the chart. The table goes to standard output, while progress,
// timing and errors go to standard error, so the table can be redirected alone. The exit status is
// 2 for bad options, 1 when a game failed or a file could not be written, and 0 otherwise. Output
// files are written under a temporary name and then renamed.
bool writeFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    bool written;
    {
        // The inner block closes the stream before the rename, and the flush inside it makes a
        // full disk show up as a failed write.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        written = out && (out << text) && out.flush();
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    std::remove(temporary.c_str());  // no half-written file is left behind
    return false;
}

// CPU time of the whole process, every thread included.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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

    // Must come before the player is built and before the pool starts its threads.
    if (options.faithful) sim::SimEngine::prepare(sim::SimEngine::resourceDir());
    const sim::GamePlayer player(
        {options.strategy, options.seed, options.stages, options.tools, options.stars, options.faithful});
    sim::ProgressBar bar(stderr);
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    // The one player is shared by reference between all workers; this holds because run joins its
    // threads before it returns.
    const std::vector<sim::GameResult> results = sim::WorkerPool::run(
        options.games, options.threads, [&player](int index) { return player.play(index); },
        [&bar](int done, int total) { bar.update(done, total); });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = processCpuSeconds() - cpuStart;
    bar.finish();

    const sim::Report report = sim::Report::build(results, options);
    std::fputs(report.table().c_str(), stdout);
    std::fflush(stdout);
    // The lower bound of 1e-9 keeps the rates finite when a clock difference is zero.
    std::fprintf(stderr, "lantilo-sim: %d games in %.2f s (%.0f games/s), %.2f s of CPU over all threads (%.0f games per CPU second)\n",
                 options.games, wall, options.games / std::max(wall, 1e-9), cpu, options.games / std::max(cpu, 1e-9));
    int status = report.failed > 0 ? 1 : 0;
    // A failed CSV write only sets the status; the chart is still attempted.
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
