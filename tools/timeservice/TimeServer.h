// The time service's server: one thread, non-blocking sockets under epoll, one request per
// connection. Slow or idle clients cost a socket each, never a thread: a request must arrive whole
// within the read timeout, and past the connection bound the oldest unfinished request makes room.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "tools/timeservice/ServiceOptions.h"

namespace timeservice {

class TimeServer {
public:
    explicit TimeServer(const ServiceOptions& options);
    ~TimeServer();
    TimeServer(const TimeServer&) = delete;
    TimeServer& operator=(const TimeServer&) = delete;

    // Binds and listens (never sharing the port with another socket); false with `error` set.
    bool listen(std::string& error);
    // "http://127.0.0.1:8642", with the port actually bound.
    std::string url() const;
    // Serves until `stopFd` becomes readable; answers delayed requests still waiting with 503.
    void run(int stopFd);

private:
    using Clock = std::chrono::steady_clock;
    enum class Stage { Reading, Waiting, Writing };
    using Deadlines = std::multimap<Clock::time_point, int>;  // -> fd
    struct Connection {
        Stage stage = Stage::Reading;
        uint64_t serial = 0;  // arrival order
        std::optional<Deadlines::iterator> deadline;
        std::string request;
        std::string response;
        size_t sent = 0;
    };

    void acceptAll();
    void readFrom(int fd, Connection& c);
    void answer(int fd, Connection& c);
    void startWriting(int fd, Connection& c, const std::string& response);
    // Sends what the socket takes; false once all is sent and the connection closed (or failed).
    bool writeTo(int fd, Connection& c);
    void drop(int fd);
    void setDeadline(int fd, Connection& c, Clock::time_point deadline);
    void expireDeadlines();
    bool makeRoom();
    void setAccepting(bool accepting);
    int msUntilNextDeadline() const;

    ServiceOptions options_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int port_ = 0;
    bool accepting_ = true;
    uint64_t nextSerial_ = 0;
    std::unordered_map<int, Connection> connections_;
    std::map<uint64_t, int> reading_;  // serial -> fd of connections still sending their request
    Deadlines deadlines_;
};

}  // namespace timeservice
