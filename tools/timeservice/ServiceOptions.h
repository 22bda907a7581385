// The time service's settings: what it answers, where it listens and how it guards its connections.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace timeservice {

struct ServiceOptions {
    static constexpr long long kMostSeconds = 9999999999LL;  // what ten digits hold

    std::string address = "127.0.0.1";
    int port = 8642;
    std::optional<long long> fixed;
    long long offset = 0;
    bool error = false;
    bool garbage = false;
    double delay = 0.0;
    // A request must arrive whole within this many seconds of its connection, or it is dropped.
    double readTimeout = 5.0;
    // Open connections at most; a new one past it pushes out the oldest still sending its request.
    int maxConnections = 4096;
    bool verbose = false;
    bool help = false;

    // Fills the options from the arguments after the program name; false with `error` set on an
    // unknown option, a missing or bad value.
    static bool parse(const std::vector<std::string>& args, ServiceOptions& options, std::string& error);
    static std::string usage();
};

}  // namespace timeservice
