// Runs the real lantilo-timeservice for a test: started on a free port, stopped by a signal.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class TimeServiceProcess {
public:
    // Starts the service with `--port 0` and the given options, and reads its address from the
    // first line it prints. started() is false when it did not print one.
    explicit TimeServiceProcess(const std::vector<std::string>& options);
    ~TimeServiceProcess();
    TimeServiceProcess(const TimeServiceProcess&) = delete;
    TimeServiceProcess& operator=(const TimeServiceProcess&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    std::string baseUrl() const;
    const std::string& firstLine() const { return firstLine_; }
    // Sends the signal and waits; the exit status, or -1 when the process ended by a signal.
    int stop(int signal);

    // Runs the service with these arguments to its end; its exit status.
    static int runToExit(const std::vector<std::string>& arguments);

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string firstLine_;
};
