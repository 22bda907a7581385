// A loopback time service with scripted answers, for fault and security tests.
#include "hostile_service_helpers.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace reliability {

// Serves one scripted HTTP answer to every GET on a loopback port, from a background thread.
// Handlers and the test meet in a shared state: a handler counts the request, records its target
// and sits out the delay, while the test reads the count and target. The destructor wakes delayed
// handlers before it stops the server and joins its thread. deadAddress() stands apart and yields
// an address without a listener.
struct HostileService::State {
    Answer answer;
    std::atomic<int> requests{0};
    std::mutex mutex;
    std::condition_variable stopping;
    bool stopped = false;
    std::string lastTarget;
};

HostileService::HostileService(Answer answer)
    : state_(std::make_shared<State>()), server_(std::make_unique<httplib::Server>()) {
    state_->answer = std::move(answer);
    auto state = state_;
    auto handler = [state](const httplib::Request& request, httplib::Response& response) {
        // Counted before the delay, so requests() includes those still waiting for a late answer.
        ++state->requests;
        std::unique_lock<std::mutex> lock(state->mutex);
        state->lastTarget = request.target;
        // A late answer waits, but never past the end of the test.
        state->stopping.wait_for(lock, std::chrono::duration<double>(state->answer.delaySeconds),
                                 [&] { return state->stopped; });
        response.status = state->answer.status;
        if (!state->answer.location.empty()) response.set_header("Location", state->answer.location);
        response.set_content(state->answer.body, "application/json");
    };
    server_->Get(".*", handler);
    // Bound before the thread starts, so url() has its port once the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot listen on loopback");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

HostileService::~HostileService() {
    {
        // Set under the mutex, or a handler about to wait could miss the wake-up and sleep out its
        // full delay.
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopped = true;
    }
    state_->stopping.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string HostileService::url() const { return "http://127.0.0.1:" + std::to_string(port_); }
int HostileService::requests() const { return state_->requests; }

std::string HostileService::lastTarget() const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->lastTarget;
}

std::string deadAddress() {
    // A port the system just handed out and that is closed again: nothing listens there.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed sin_port asks the system to choose a port; getsockname then writes the choice
    // back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

}  // namespace reliability
