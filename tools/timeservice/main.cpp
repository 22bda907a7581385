// lantilo-timeservice: answers GET /v1/time/net_time on 127.0.0.1 with the time as ten characters
// at offset 20 of the body; options fix or shift the time, or make the answer fail.
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/ArgParser.h"

namespace {

constexpr const char* PATH = "/v1/time/net_time";
constexpr const char* HOST = "127.0.0.1";
constexpr int DEFAULT_PORT = 8642;
constexpr long long MAX_TIME = 9999999999LL;  // what ten digits hold

// The time field starts at offset 20: the prefix is exactly twenty characters.
constexpr char BODY_PREFIX[] = "{\"code\":0,\"nettime\":";
static_assert(sizeof(BODY_PREFIX) - 1 == 20, "the time must start at offset 20");

struct Options {
    int port = DEFAULT_PORT;
    std::optional<long long> fixed;
    long long offset = 0;
    bool error = false;
    bool garbage = false;
    double delay = 0.0;
};

// The service's options, bound to where parsing stores them.
engine::ArgParser describe(Options& o, bool& help) {
    engine::ArgParser p;
    p.integer("--port", "N", o.port, 0, 65535, "port to listen on (default 8642; 0 picks a free one)");
    p.integer("--fixed", "SECONDS", o.fixed, 0LL, MAX_TIME,
              "always answer this time (seconds since 1970-01-01 UTC)");
    p.integer("--offset", "SECONDS", o.offset, -MAX_TIME, MAX_TIME, "add this to the real clock (negative allowed)");
    p.flag("--error", o.error, "answer 500");
    p.flag("--garbage", o.garbage, "answer a body without a time at offset 20");
    p.decimal("--delay", "SECONDS", o.delay, 0.0, 3600.0, "answer this late (fractions allowed)");
    p.finalFlag("--help", help, "show this text");
    p.alias("-h", "--help");
    return p;
}

std::string usage() {
    Options scratch;
    bool help = false;
    return "usage: lantilo-timeservice [options]\n"
           "Serves GET /v1/time/net_time on 127.0.0.1.\n" +
           describe(scratch, help).help() +
           "The first line on standard output is \"listening on http://127.0.0.1:PORT\".\n";
}

Options parseOptions(int argc, char** argv) {
    Options o;
    bool help = false;
    std::string error;
    if (!describe(o, help).parse(std::vector<std::string>(argv + 1, argv + argc), error)) {
        std::cerr << "lantilo-timeservice: " << error << "\n" << usage();
        std::exit(2);
    }
    if (help) {
        std::cout << usage();
        std::exit(0);
    }
    return o;
}

// The time to answer; nothing when it does not fit ten digits.
std::optional<long long> currentTime(const Options& o) {
    long long now = o.fixed ? *o.fixed : static_cast<long long>(std::time(nullptr)) + o.offset;
    if (now < 0 || now > MAX_TIME) return std::nullopt;
    return now;
}

// {"code":0,"nettime":1766600000,"tz":"UTC"}: the time right-aligned in ten characters, so a
// shorter number is led by spaces and the body stays valid JSON.
std::string timeBody(long long seconds) {
    char body[96];
    std::snprintf(body, sizeof body, "%s%10lld,\"tz\":\"UTC\"}", BODY_PREFIX, seconds);
    return body;
}

// Sleeps for the delay, or less when the service is stopping.
class StopSignal {
public:
    // False when the wait ended because the service is stopping.
    bool waitFor(double seconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        return !cv_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_; });
    }
    void stop() {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
};

void answer(const Options& o, httplib::Response& res) {
    std::optional<long long> now = currentTime(o);
    if (o.error || !now) {
        res.status = 500;
        res.set_content("{\"code\":500,\"error\":\"time unavailable\"}", "application/json");
    } else if (o.garbage) {
        res.set_content("{\"code\":0,\"nettime\":\"unavailable\",\"tz\":\"UTC\"}", "application/json");
    } else {
        res.set_content(timeBody(*now), "application/json");
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);

    // Every thread inherits the blocked signals; the main thread waits for them. A signal ignored
    // by the parent (SIGINT in a background job) would never arrive: take the default back first.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    StopSignal stopSignal;
    httplib::Server server;
    server.set_keep_alive_max_count(1);
    server.Get(PATH, [&](const httplib::Request&, httplib::Response& res) {
        if (options.delay > 0.0 && !stopSignal.waitFor(options.delay)) {
            res.status = 503;
            res.set_content("{\"code\":503,\"error\":\"stopping\"}", "application/json");
            return;
        }
        answer(options, res);
    });
    server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
        std::fprintf(stderr, "%s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
    });

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(HOST);
        if (port <= 0) port = -1;
    } else if (!server.bind_to_port(HOST, port)) {
        port = -1;
    }
    if (port < 0) {
        std::fprintf(stderr, "lantilo-timeservice: cannot listen on %s:%d\n", HOST, options.port);
        return 1;
    }
    std::printf("listening on http://%s:%d\n", HOST, port);
    std::fflush(stdout);

    std::atomic<bool> listenEnded{false};
    std::thread listener([&] {
        if (!server.listen_after_bind()) std::fprintf(stderr, "lantilo-timeservice: listening failed\n");
        listenEnded = true;
        kill(getpid(), SIGTERM);  // wakes the main thread when listening ends on its own
    });
    int received = 0;
    sigwait(&stopSignals, &received);
    // A stop before the listening loop has begun would be missed by the server.
    while (!server.is_running() && !listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stopSignal.stop();
    server.stop();
    listener.join();
    std::fprintf(stderr, "lantilo-timeservice: stopped\n");
    return 0;
}
