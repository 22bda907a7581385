// The time service's server: accept, read a request head, answer (now or after the delay), close.
#include "tools/timeservice/TimeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/Log.h"
#include "tools/timeservice/TimeAnswer.h"

namespace timeservice {
namespace {

// A request head larger than this is refused: the service's own requests are under 200 bytes.
constexpr size_t kMostRequestBytes = 8192;
// File descriptors kept free of connections (listening socket, epoll, signals, standard streams).
constexpr int kSpareFds = 64;

// The explicit cast is needed because a floating-point duration does not convert implicitly to the
// clock's whole ticks.
std::chrono::steady_clock::duration seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

// The end of the head: the blank line, searched for from where new bytes may complete it.
size_t headEnd(const std::string& request, size_t newFrom) {
    // A blank line may begin up to three bytes before the new data: with 100 bytes already
    // searched, the scan starts at 97. This avoids rescanning the whole head on each read. A head
    // with bare line feeds is accepted as well.
    const size_t from = newFrom > 3 ? newFrom - 3 : 0;
    const size_t crlf = request.find("\r\n\r\n", from);
    if (crlf != std::string::npos) return crlf;
    return request.find("\n\n", from > 0 ? from + 1 : 0);
}

}  // namespace

TimeServer::TimeServer(const ServiceOptions& options) : options_(options) {}

TimeServer::~TimeServer() {
    for (const auto& entry : connections_) ::close(entry.first);
    if (epollFd_ >= 0) ::close(epollFd_);
    if (listenFd_ >= 0) ::close(listenFd_);
}

// Must succeed before run is called. On failure the descriptors opened so far stay in their fields
// and the destructor closes them.
bool TimeServer::listen(std::string& error) {
    const std::string where = options_.address + " port " + std::to_string(options_.port);
    sockaddr_storage address{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (inet_pton(AF_INET, options_.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(static_cast<uint16_t>(options_.port));
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, options_.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(static_cast<uint16_t>(options_.port));
        length = sizeof *v6;
    } else {
        error = "not a numeric address: " + options_.address;
        return false;
    }
    listenFd_ = socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // SO_REUSEADDR lets a restarted service bind while old connections linger in TIME_WAIT; it
    // never lets two listening sockets share the port (SO_REUSEPORT would, and is not set).
    const int on = 1;
    if (listenFd_ < 0 || setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listenFd_, SOMAXCONN) != 0) {
        error = "cannot listen on " + where + ": " + std::strerror(errno);
        return false;
    }
    // With port 0 the kernel picks the port, so the bound one is read back for url().
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.ss_family == AF_INET ? v4->sin_port : v6->sin6_port);

    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    epoll_event event{EPOLLIN, {.fd = listenFd_}};
    if (epollFd_ < 0 || epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &event) != 0) {
        error = std::string("cannot watch the socket: ") + std::strerror(errno);
        return false;
    }

    // Each connection is a file descriptor: raise the soft limit to fit the bound, or lower the bound.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // With the default of 4096 connections, 4160 descriptors are wanted. If the hard limit is
    // 1024, the soft limit rises no further than that and the bound drops to 960.
    const rlim_t wanted = static_cast<rlim_t>(options_.maxConnections) + kSpareFds;
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < wanted) {
        options_.maxConnections = std::max<int>(16, static_cast<int>(limit.rlim_cur) - kSpareFds);
        engine::logWarning("lantilo-timeservice: the open-file limit (%llu) allows %d connections",
                           static_cast<unsigned long long>(limit.rlim_cur), options_.maxConnections);
    }
    return true;
}

std::string TimeServer::url() const {
    const bool v6 = options_.address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + options_.address + "]" : options_.address) + ":" + std::to_string(port_);
}

void TimeServer::run(int stopFd) {
    epoll_event stopEvent{EPOLLIN, {.fd = stopFd}};
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, stopFd, &stopEvent);
    epoll_event events[256];
    bool stopping = false;
    while (!stopping) {
        const int n = epoll_wait(epollFd_, events, 256, msUntilNextDeadline());
        // An interrupted wait gives n = -1, which skips the event loop below but still lets
        // deadlines expire.
        if (n < 0 && errno != EINTR) {
            engine::logError("lantilo-timeservice: waiting for sockets failed: %s", std::strerror(errno));
            break;
        }
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == stopFd) {
                stopping = true;
                continue;
            }
            if (fd == listenFd_) {
                acceptAll();
                continue;
            }
            auto it = connections_.find(fd);
            if (it == connections_.end()) continue;  // dropped earlier in this batch
            // This reference dies as soon as a handler drops the connection, so nothing below may
            // use it after a handler call.
            Connection& c = it->second;
            if (c.stage == Stage::Reading) {
                readFrom(fd, c);
            } else if (c.stage == Stage::Writing) {
                // The result is not needed: if the socket fills again, the connection stays
                // registered for EPOLLOUT.
                writeTo(fd, c);
            } else if (events[i].events & (EPOLLHUP | EPOLLERR)) {
                drop(fd);  // gone while its answer was being delayed
            }
        }
        // Runs after the events, so a request completed in this batch is handled before its read
        // deadline is checked.
        expireDeadlines();
    }
    // Requests still waiting out the delay learn that the service is stopping.
    const std::string stopping503 = responseText(stoppingReply(), false);
    // A single send per connection, without retry; the destructor closes the sockets.
    for (const auto& [fd, c] : connections_) {
        if (c.stage == Stage::Waiting) send(fd, stopping503.data(), stopping503.size(), MSG_NOSIGNAL);
    }
}

void TimeServer::acceptAll() {
    while (accepting_) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // If an unfinished request could be dropped, its descriptor is free and accept is
                // tried again. Otherwise accepting stops, which also ends this loop, and drop
                // turns it back on.
                if (!makeRoom()) setAccepting(false);  // until a connection closes
                continue;
            }
            return;  // none waiting
        }
        // At the bound the newcomer takes the place of the oldest unfinished request. If no
        // connection is still reading, the newcomer itself is closed.
        if (static_cast<int>(connections_.size()) >= options_.maxConnections && !makeRoom()) {
            ::close(fd);
            continue;
        }
        Connection& c = connections_[fd];
        // Serials only grow, so the first entry of reading_ is the oldest unfinished request.
        c.serial = nextSerial_++;
        reading_[c.serial] = fd;
        epoll_event event{EPOLLIN, {.fd = fd}};
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, fd, &event);
        setDeadline(fd, c, Clock::now() + seconds(options_.readTimeout));
    }
}

// Reads until the socket is empty, the head is complete or the size limit is passed. In the last
// two cases the connection may already be destroyed on return, so the caller must not touch it.
void TimeServer::readFrom(int fd, Connection& c) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            drop(fd);  // closed or failed before the request was whole
            return;
        }
        const size_t before = c.request.size();
        c.request.append(buffer, static_cast<size_t>(n));
        const size_t end = headEnd(c.request, before);
        if (end == std::string::npos && c.request.size() <= kMostRequestBytes) continue;
        // Leaves the map as soon as reading ends, so makeRoom can no longer choose this
        // connection.
        reading_.erase(c.serial);
        // One read can bring both too many bytes and the blank line: after 8000 bytes, a 4096-byte
        // read may put the end at 9000, which is refused as well.
        if (end == std::string::npos || end > kMostRequestBytes) {
            engine::logInfo("request too large -> 431");
            startWriting(fd, c, responseText(tooLargeReply(), false));
            return;
        }
        c.request.resize(end);
        // Only requests for the time are delayed; bad requests, other paths and other methods are
        // answered at once.
        if (options_.delay > 0 && asksForTime(readRequestLine(c.request))) {
            c.stage = Stage::Waiting;
            // Without clearing the mask, further bytes from the client would wake the
            // level-triggered epoll again and again during the delay.
            epoll_event event{0, {.fd = fd}};
            epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &event);
            setDeadline(fd, c, Clock::now() + seconds(options_.delay));
            return;
        }
        answer(fd, c);
        return;
    }
}

// Takes the clock here, not on arrival, so a delayed reply carries the time at which it is sent.
void TimeServer::answer(int fd, Connection& c) {
    const Request request = readRequestLine(c.request);
    const Reply reply = replyTo(request, options_, static_cast<long long>(std::time(nullptr)));
    engine::logInfo("%s \"%s\" -> %d", escapedForLog(request.method, 16).c_str(),
                    escapedForLog(request.target).c_str(), reply.status);
    startWriting(fd, c, responseText(reply, request.headOnly()));
}

void TimeServer::startWriting(int fd, Connection& c, const std::string& response) {
    c.stage = Stage::Writing;
    c.response = response;
    c.request.clear();
    c.sent = 0;
    // False means the connection is gone and the reference is dead. Small replies normally finish
    // here without a further trip through epoll.
    if (!writeTo(fd, c)) return;
    // The socket's buffer is full (a client that does not read): the rest when it drains, in time.
    setDeadline(fd, c, Clock::now() + seconds(options_.readTimeout));
    // The deadline just set is not renewed as bytes go out, so a slow reader has one read timeout
    // for the whole remainder.
    epoll_event event{EPOLLOUT, {.fd = fd}};
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, fd, &event);
}

bool TimeServer::writeTo(int fd, Connection& c) {
    while (c.sent < c.response.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = send(fd, c.response.data() + c.sent, c.response.size() - c.sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        c.sent += static_cast<size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    drop(fd);
    return false;
}

// The one place where a running server removes a connection: it clears the serial and the deadline
// before the entry that holds them, and closes the descriptor last. An unknown descriptor is
// ignored.
void TimeServer::drop(int fd) {
    auto it = connections_.find(fd);
    if (it == connections_.end()) return;
    reading_.erase(it->second.serial);
    if (it->second.deadline) deadlines_.erase(*it->second.deadline);
    connections_.erase(it);
    ::close(fd);
    if (!accepting_) setAccepting(true);
}

void TimeServer::setDeadline(int fd, Connection& c, Clock::time_point deadline) {
    // Keeps at most one deadline per connection. The stored iterator stays valid because a
    // multimap does not move its other entries on insert or erase.
    if (c.deadline) deadlines_.erase(*c.deadline);
    c.deadline = deadlines_.emplace(deadline, fd);
}

void TimeServer::expireDeadlines() {
    const Clock::time_point now = Clock::now();
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        const int fd = deadlines_.begin()->second;
        Connection& c = connections_.at(fd);
        // The entry and the stored iterator go first; otherwise drop or setDeadline would erase
        // the same entry a second time.
        deadlines_.erase(deadlines_.begin());
        c.deadline.reset();
        if (c.stage == Stage::Waiting) {
            // A reply that cannot be sent whole sets a new deadline later than now, so this loop
            // still ends.
            answer(fd, c);
        } else {
            drop(fd);  // the request or the reader too slow
        }
    }
}

bool TimeServer::makeRoom() {
    // Only connections still sending their request are given up; those waiting or writing are
    // kept.
    if (reading_.empty()) return false;
    engine::logDebug("connection bound reached: dropping the oldest unfinished request");
    drop(reading_.begin()->second);
    return true;
}

void TimeServer::setAccepting(bool accepting) {
    accepting_ = accepting;
    // An empty mask keeps the listening socket registered but silent. Left at EPOLLIN, a pending
    // connection would wake every wait while none can be accepted.
    epoll_event event{accepting ? static_cast<uint32_t>(EPOLLIN) : 0u, {.fd = listenFd_}};
    epoll_ctl(epollFd_, EPOLL_CTL_MOD, listenFd_, &event);
}

int TimeServer::msUntilNextDeadline() const {
    if (deadlines_.empty()) return -1;
    const auto wait = deadlines_.begin()->first - Clock::now();
    // Rounding up avoids a busy loop: 0.4 ms left becomes 1, not 0. Overdue deadlines clamp to 0,
    // and a delay of an hour wakes once a minute, finds nothing expired and waits again.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
}

}  // namespace timeservice
