// Load on the real lantilo-timeservice over loopback: requests a second and latency percentiles
// seen by client threads (a new connection per request, as the game asks), alone and under a
// slow-client attack (1,000 connections trickling a byte every 2 s and 500 idle ones, each reopened
// when the service drops it), with the service's own CPU time (all its threads) per request.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "time_service_helpers.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough under attack for the service to drop and the attacker to reopen its whole crowd
// (the default read timeout is 5 s).
constexpr double kQuietSeconds = 3.0, kAttackSeconds = 8.0;
const std::string kRequest = "GET /v1/time/net_time HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// User and system CPU seconds a process has used, all threads.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t afterName = text.rfind(')');
    if (afterName == std::string::npos) return 0;
    unsigned long long user = 0, system = 0;
    // Fields after the name: state, then 10 numbers before utime and stime.
    std::sscanf(text.c_str() + afterName + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user, &system);
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The slow and idle crowd, kept at full strength on its own thread.
class SlowClientAttack {
public:
    SlowClientAttack(int port, int slow, int idle) : port_(port) {
        for (int i = 0; i < slow; ++i) slow_.push_back(openSlow());
        for (int i = 0; i < idle; ++i) idle_.push_back(rawclient::connectTo(port_));
        thread_ = std::thread([this] { keepUp(); });
    }
    ~SlowClientAttack() {
        stop_ = true;
        thread_.join();
        for (int fd : slow_) close(fd);
        for (int fd : idle_) close(fd);
    }
    int reopened() const { return reopened_.load(); }

private:
    int openSlow() {
        const int fd = rawclient::connectTo(port_);
        send(fd, "GET /v1/time/net_time HTTP/1.1\r\n", 32, MSG_NOSIGNAL);
        return fd;
    }
    void keepUp() {
        auto nextByte = Clock::now() + std::chrono::seconds(2);
        while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (int& fd : idle_) {
                if (!rawclient::closedByService(fd, 0)) continue;
                close(fd);
                fd = rawclient::connectTo(port_);
                ++reopened_;
            }
            const bool trickle = Clock::now() >= nextByte;
            if (trickle) nextByte += std::chrono::seconds(2);
            for (int& fd : slow_) {
                if (rawclient::closedByService(fd, 0) || (trickle && send(fd, "X", 1, MSG_NOSIGNAL) != 1)) {
                    close(fd);
                    fd = openSlow();
                    ++reopened_;
                }
            }
        }
    }

    int port_;
    std::vector<int> slow_, idle_;
    std::atomic<bool> stop_{false};
    std::atomic<int> reopened_{0};
    std::thread thread_;
};

// Runs the client threads for `seconds`; fills the counters.
void measure(benchmark::State& state, const TimeServiceProcess& service, int threads, double seconds) {
    std::vector<std::vector<double>> latencies(static_cast<size_t>(threads));
    std::atomic<int> failed{0};
    const double cpuBefore = cpuSeconds(service.pid());
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> clients;
    for (int t = 0; t < threads; ++t) {
        clients.emplace_back([&, t] {
            auto& mine = latencies[static_cast<size_t>(t)];
            for (auto asked = Clock::now(); asked < end; asked = Clock::now()) {
                const std::string answer = rawclient::exchange(service.port(), kRequest);
                mine.push_back(std::chrono::duration<double, std::micro>(Clock::now() - asked).count());
                if (answer.rfind("HTTP/1.1 200 OK", 0) != 0) ++failed;
            }
        });
    }
    for (auto& c : clients) c.join();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpuSeconds(service.pid()) - cpuBefore;
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    const auto percentile = [&all](double p) { return all[static_cast<size_t>(p * static_cast<double>(all.size() - 1))]; };
    state.counters["requests_per_s"] = static_cast<double>(all.size()) / wall;
    state.counters["p50_us"] = percentile(0.50);
    state.counters["p99_us"] = percentile(0.99);
    state.counters["max_us"] = all.back();
    state.counters["failed"] = failed.load();
    state.counters["service_cpu_us_per_request"] = cpu * 1e6 / static_cast<double>(all.size());
}

void BM_TimeServiceLoad(benchmark::State& state) {
    TimeServiceProcess service({});
    if (!service.started()) return state.SkipWithError("the time service did not start");
    for (auto _ : state) measure(state, service, static_cast<int>(state.range(0)), kQuietSeconds);
}
BENCHMARK(BM_TimeServiceLoad)->Arg(1)->Arg(4)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_TimeServiceLoadUnderSlowClients(benchmark::State& state) {
    if (!rawclient::allowOpenFiles(8000)) return state.SkipWithError("fewer than 8000 open files allowed");
    TimeServiceProcess service({});
    if (!service.started()) return state.SkipWithError("the time service did not start");
    SlowClientAttack attack(service.port(), 1000, 500);
    for (auto _ : state) measure(state, service, static_cast<int>(state.range(0)), kAttackSeconds);
    state.counters["attack_reopened"] = attack.reopened();
}
BENCHMARK(BM_TimeServiceLoadUnderSlowClients)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
