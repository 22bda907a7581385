// Costs of the platform layer's hot calls: parsing a time body and a host call through the bridge.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/AndroidUtils.h"
#include "platform/DesktopHost.h"
#include "platform/HostBridge.h"
#include "platform/NetTime.h"

// Times one parser on a short and a one-megabyte body, then one region lookup under two desktop
// host setups. The host set on HostBridge is shared state, so each region benchmark installs its
// own before the timed loop and resets it to null after.
static void BM_ParseTimeBody(benchmark::State& state) {
    const std::string body = "{\"code\":0,\"nettime\":1766600000,\"tz\":\"UTC\"}";
    for (auto _ : state) benchmark::DoNotOptimize(NetTime::parseBody(body));
}
BENCHMARK(BM_ParseTimeBody);

static void BM_ParseHugeTimeBody(benchmark::State& state) {
    // Parentheses select the count-and-character constructor: 1 << 20 gives 1,048,576 nines, a
    // body with no braces or keys.
    const std::string body(1 << 20, '9');
    for (auto _ : state) benchmark::DoNotOptimize(NetTime::parseBody(body));
}
BENCHMARK(BM_ParseHugeTimeBody);

static void BM_DesktopRegionThroughTheBridge(benchmark::State& state) {
    DesktopHost::Settings settings;
    settings.region = 1;
    HostBridge::setHost(std::make_shared<DesktopHost>(settings));
    for (auto _ : state) benchmark::DoNotOptimize(AndroidUtils::getRegionNum());
    HostBridge::setHost(nullptr);
}
BENCHMARK(BM_DesktopRegionThroughTheBridge);

static void BM_DesktopRegionFromTheLocale(benchmark::State& state) {
    // Differs from the benchmark above only in leaving region at its default instead of 1.
    HostBridge::setHost(std::make_shared<DesktopHost>(DesktopHost::Settings{}));
    for (auto _ : state) benchmark::DoNotOptimize(AndroidUtils::getRegionNum());
    HostBridge::setHost(nullptr);
}
BENCHMARK(BM_DesktopRegionFromTheLocale);

BENCHMARK_MAIN();
