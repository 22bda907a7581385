// What the start-up asset check costs on the real asset folder: the whole check (sizes, pictures,
// layouts and SHA-256 of every file) and the SHA-256 part alone. Process CPU time, all threads.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/AssetCheck.h"
#include "engine/backend/Backend.h"
#include "engine/core/Resources.h"

namespace {

bool setUpAssets() {
    if (!engine::Backend::startHeadless({640.f, 960.f})) return false;
    engine::Resources::shared().setSearchPaths({LANTILO_SOURCE_RES_DIR});
    return true;
}

std::vector<std::string> listedFiles() {
    auto& res = engine::Resources::shared();
    std::vector<std::string> paths;
    const auto manifest = nlohmann::json::parse(res.readFile("manifest.json").value_or("{}"));
    for (const auto& entry : manifest.value("files", nlohmann::json::array()))
        paths.push_back(res.fullPath(entry.value("file", std::string())));
    return paths;
}

void BM_WholeAssetCheck(benchmark::State& state) {
    if (!setUpAssets()) return state.SkipWithError("no headless backend");
    for (auto _ : state) {
        const std::string problem = AssetCheck::firstProblem();
        if (!problem.empty()) return state.SkipWithError(problem.c_str());
    }
}
BENCHMARK(BM_WholeAssetCheck)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Sha256OfEveryListedFile(benchmark::State& state) {
    if (!setUpAssets()) return state.SkipWithError("no headless backend");
    const auto paths = listedFiles();
    for (auto _ : state)
        for (const auto& path : paths) benchmark::DoNotOptimize(AssetCheck::sha256OfFile(path));
    state.counters["files"] = static_cast<double>(paths.size());
}
BENCHMARK(BM_Sha256OfEveryListedFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
