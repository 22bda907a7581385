// The real HTTP client: GET requests run one at a time with libcurl on a worker thread; each
// completion is handed to the main thread through the director and dropped when its owner is gone.
#include "engine/backend/CurlHttpClient.h"

#include <cctype>
#include <cmath>
#include <memory>

#include "engine/backend/CurlLibrary.h"
#include "engine/core/Director.h"

namespace engine {
namespace {

bool isWebAddress(const std::string& url) {
    auto startsWith = [&](const char* prefix) {
        const std::string p(prefix);
        if (url.size() <= p.size()) return false;
        for (size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

struct Body {
    std::string text;
    bool tooLong = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    const size_t n = size * count;
    if (body->text.size() + n > CurlHttpClient::kMaxBody) {
        body->tooLong = true;
        return 0;  // makes curl stop with a write error
    }
    body->text.append(data, n);
    return n;
}

// Lets the destructor stop a transfer under way.
int checkStopping(void* stopping, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

}  // namespace

CurlHttpClient::CurlHttpClient() {
    worker_ = std::thread([this] { work(); });
}

CurlHttpClient::~CurlHttpClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

void CurlHttpClient::get(const HttpRequest& request, std::weak_ptr<void> owner, Callback done) {
    Job job{request, std::move(owner), std::move(done)};
    if (!isWebAddress(request.url)) {
        HttpResponse refused;
        refused.tag = request.tag;
        refused.error = "only http and https addresses can be fetched: \"" + request.url + "\"";
        deliver(std::move(job), std::move(refused));
        return;
    }
    ++pending_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void CurlHttpClient::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        HttpResponse response = fetch(job.request);
        if (stopping_) return;
        // Counted as pending until its answer is posted: a loop that waits for no request to be
        // pending before it runs its next frame then always runs the answer's callback.
        deliver(std::move(job), std::move(response));
        --pending_;
    }
}

void CurlHttpClient::deliver(Job job, HttpResponse response) {
    auto shared = std::make_shared<std::pair<Job, HttpResponse>>(std::move(job), std::move(response));
    Director::shared().post([shared] {
        if (shared->first.owner.expired() || !shared->first.done) return;
        shared->first.done(shared->second);
    });
}

HttpResponse CurlHttpClient::fetch(const HttpRequest& request) {
    HttpResponse response;
    response.tag = request.tag;
    const CurlLibrary* lib = CurlLibrary::get(response.error);
    if (!lib) return response;
    auto cleanup = [lib](CURL* c) { lib->easyCleanup(c); };
    std::unique_ptr<CURL, decltype(cleanup)> curl(lib->easyInit(), cleanup);
    if (!curl) {
        response.error = "cannot start a transfer";
        return response;
    }
    const double timeout = request.timeoutSeconds > 0.0 && std::isfinite(request.timeoutSeconds)
                               ? request.timeoutSeconds
                               : kDefaultTimeout;
    Body body;
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    lib->easySetopt(c, CURLOPT_URL, request.url.c_str());
    lib->easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    lib->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(c, CURLOPT_NOPROXY, "*");
    lib->easySetopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::lround(timeout * 1000.0)));
    // A redirect is an answer like any other status: following one could lead to another host or
    // from https down to http.
    lib->easySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easySetopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    lib->easySetopt(c, CURLOPT_WRITEDATA, &body);
    lib->easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    lib->easySetopt(c, CURLOPT_XFERINFOFUNCTION, checkStopping);
    lib->easySetopt(c, CURLOPT_XFERINFODATA, &stopping_);
    lib->easySetopt(c, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode result = lib->easyPerform(c);
    lib->easyGetinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    if (body.tooLong) {
        response.error = "response body larger than " + std::to_string(kMaxBody) + " bytes";
        return response;
    }
    if (result != CURLE_OK) {
        response.error = *errorText ? errorText : lib->easyStrerror(result);
        if (result == CURLE_OPERATION_TIMEDOUT) response.error = "timed out: " + response.error;
        return response;
    }
    response.body = std::move(body.text);
    response.succeeded = response.status >= 200 && response.status < 300;
    if (!response.succeeded) response.error = "HTTP status " + std::to_string(response.status);
    return response;
}

}  // namespace engine
