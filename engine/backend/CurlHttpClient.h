// The real HTTP client: GET requests run one at a time with libcurl on a worker thread; each
// completion is handed to the main thread through the director and dropped when its owner is gone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Http.h"

namespace engine {

class CurlHttpClient : public HttpClient {
public:
    static constexpr size_t kMaxBody = 64 * 1024;
    static constexpr double kDefaultTimeout = 5.0;

    CurlHttpClient();
    // Abandons requests not yet started, stops the one under way and joins the worker.
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    // Only http:// and https:// addresses are fetched; any other fails (delivered in the next step
    // like every completion) with a readable error. A timeout of 0 or less means the default. A
    // body over kMaxBody fails. No proxy from the environment is used. Redirects are not followed:
    // a 3xx answer fails with its status.
    void get(const HttpRequest& request, std::weak_ptr<void> owner, Callback done) override;
    int pending() const override { return pending_; }

private:
    struct Job {
        HttpRequest request;
        std::weak_ptr<void> owner;
        Callback done;
    };
    void work();
    HttpResponse fetch(const HttpRequest& request);
    // Hands a response to the main thread, where it reaches `done` only while the owner lives.
    static void deliver(Job job, HttpResponse response);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> pending_{0};
    std::thread worker_;
};

}  // namespace engine
