// The HTTP client the game talks to: one asynchronous GET with a completion call-back, delivered
// on the main thread. The real client (libcurl on a worker thread) lives in the backend.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

struct HttpResponse {
    bool succeeded = false;  // transport worked and the status was 2xx
    long status = 0;         // HTTP status, 0 when none arrived
    std::string body;
    std::string error;       // a readable reason when not succeeded
    std::string tag;
};

struct HttpRequest {
    std::string url;
    std::string tag;
    double timeoutSeconds = 5.0;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    virtual ~HttpClient() = default;
    static HttpClient& shared();
    static void setShared(std::shared_ptr<HttpClient> client);
    // Sends asynchronously. The call-back runs on the main thread (through Director::post), and only
    // while `owner` is still alive: a completion whose owner is gone is dropped.
    virtual void get(const HttpRequest& request, std::weak_ptr<void> owner, Callback done) = 0;
    // Requests still under way: sent, or answered but their call-back not yet posted.
    virtual int pending() const = 0;
};

// Answers every request as failed ("no network"), on the next step.
class OfflineHttpClient : public HttpClient {
public:
    void get(const HttpRequest& request, std::weak_ptr<void> owner, Callback done) override;
    int pending() const override { return 0; }
};

}  // namespace engine
