// Runs the real lantilo-timeservice for a test: started on a free port, stopped by a signal; and a
// plain socket client that speaks to it byte by byte.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class TimeServiceProcess {
public:
    // Starts the service with `--port 0` and the given options, and reads its address from the
    // first line it prints. started() is false when it did not print one. Its standard error goes
    // to `logFile` when one is named.
    explicit TimeServiceProcess(const std::vector<std::string>& options, const std::string& logFile = "");
    ~TimeServiceProcess();
    TimeServiceProcess(const TimeServiceProcess&) = delete;
    TimeServiceProcess& operator=(const TimeServiceProcess&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string baseUrl() const;
    const std::string& firstLine() const { return firstLine_; }
    // Sends the signal and waits; the exit status, or -1 when the process ended by a signal.
    int stop(int signal);

    // Runs the service with these arguments to its end; its exit status, and what it wrote to
    // standard error when asked.
    static int runToExit(const std::vector<std::string>& arguments, std::string* errorOutput = nullptr);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string firstLine_;
};

namespace rawclient {

// A blocking connection to 127.0.0.1:port; -1 when refused.
int connectTo(int port);
// Sends `request` on a new connection and reads until the service closes it, for at most
// `patience` seconds; what came back.
std::string exchange(int port, const std::string& request, double patience = 10.0);
// Whether the service closed this connection within `patience` seconds.
bool closedByService(int fd, double patience);
// Lifts the soft limit of open files to at least `wanted` if the hard limit allows; false if not.
bool allowOpenFiles(int wanted);

}  // namespace rawclient
