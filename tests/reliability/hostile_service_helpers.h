// A time service in the test process that answers whatever a fault or an attack needs: a chosen
// status and body, late or not at all.
#pragma once

#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace reliability {

class HostileService {
public:
    struct Answer {
        int status = 200;
        std::string body;
        double delaySeconds = 0;
        std::string location;  // a Location header, for redirects
    };
    // Listens on a free loopback port and gives every request `answer`.
    explicit HostileService(Answer answer);
    ~HostileService();
    HostileService(const HostileService&) = delete;
    HostileService& operator=(const HostileService&) = delete;

    // The base address to set as LANTILO_TIME_URL.
    std::string url() const;
    // Requests received so far, and the last request's target (path and query).
    int requests() const;
    std::string lastTarget() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// A loopback address on which nothing listens.
std::string deadAddress();

}  // namespace reliability
