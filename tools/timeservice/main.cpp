// lantilo-timeservice: answers GET /v1/time/net_time with the time as ten characters at offset 20
// of the body; options fix or shift the time, make the answer fail, and guard the connections.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tools/timeservice/ServiceOptions.h"
#include "tools/timeservice/TimeServer.h"

int main(int argc, char** argv) {
    timeservice::ServiceOptions options;
    std::string error;
    if (!timeservice::ServiceOptions::parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "lantilo-timeservice: %s\n%s", error.c_str(), timeservice::ServiceOptions::usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(timeservice::ServiceOptions::usage().c_str(), stdout);
        return 0;
    }
    engine::setLogLevel(options.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);

    // SIGINT and SIGTERM arrive through a descriptor the server watches. A signal ignored by the
    // parent (SIGINT in a background job) would never arrive: take the default back first.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    const int stopFd = signalfd(-1, &stopSignals, SFD_NONBLOCK | SFD_CLOEXEC);

    timeservice::TimeServer server(options);
    if (stopFd < 0 || !server.listen(error)) {
        std::fprintf(stderr, "lantilo-timeservice: %s\n", stopFd < 0 ? "cannot watch for signals" : error.c_str());
        return 1;
    }
    std::printf("listening on %s\n", server.url().c_str());
    std::fflush(stdout);
    server.run(stopFd);
    close(stopFd);
    engine::logInfo("lantilo-timeservice: stopped");
    return 0;
}
