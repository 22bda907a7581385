// The HTTP client against a real server on 127.0.0.1: success, error status, timeout, a requester
// that is gone, refused addresses, an oversized body and shutting down mid-request.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/backend/CurlHttpClient.h"
#include "engine/core/Director.h"

using namespace engine;
using namespace std::chrono_literals;

namespace {

// Runs the HTTP client against a real server listening on a thread of its own, with one path for
// each kind of answer. Completions arrive while the Director is stepped, so the tests pump steps
// until a callback has run or a time limit passes. The Director is shared by the whole process and
// is reset around the tests, which keeps one test's state out of the next. A request also carries
// an owner, whose lifetime decides whether the callback still runs.
class LocalServer {
public:
    LocalServer() {
        server_.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"time\":1700000000}", "application/json");
        });
        server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server trouble", "text/plain");
        });
        // The flag goes up after the sleep, so it tells whether the full 1.5 s went by before a
        // test looked. The handler runs on a server thread, hence the atomic.
        server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::this_thread::sleep_for(1500ms);
            res.set_content("late", "text/plain");
            slowAnswered_ = true;
        });
        // One byte over the limit, the smallest body that has to be refused.
        server_.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(CurlHttpClient::kMaxBody + 1, 'x'), "text/plain");
        });
        // Binding before the thread starts makes the port known to url() as soon as the
        // constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop() before the loop runs would be lost and leave the thread listening forever.
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~LocalServer() {
        // stop() has to come before join(), or the join would wait for a loop that does not end.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    bool slowAnswered() const { return slowAnswered_; }

private:
    httplib::Server server_;
    std::atomic<bool> slowAnswered_{false};
    int port_ = 0;
    std::thread thread_;
};

class CurlHttpClientTest : public ::testing::Test {
protected:
    CurlHttpClientTest() { Director::shared().reset(); }
    ~CurlHttpClientTest() override { Director::shared().reset(); }

    // Sends a request and steps the director until its completion arrives (or `limit` passes).
    std::optional<HttpResponse> fetch(const std::string& url, double timeout = 5.0,
                                      std::chrono::milliseconds limit = 8000ms) {
        // Stays empty if the limit passes. The default limit of 8 s exceeds the 5 s request
        // timeout, so a request that times out still comes back as a response.
        std::optional<HttpResponse> got;
        client.get({url, "tag-" + url, timeout}, owner, [&](const HttpResponse& r) { got = r; });
        stepUntil([&] { return got.has_value(); }, limit);
        return got;
    }
    template <class Done>
    void stepUntil(Done done, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            // A step of zero delivers completions without moving game time on; the sleep after it
            // keeps the loop from spinning.
            Director::shared().step(0.0);
            std::this_thread::sleep_for(2ms);
        }
    }

    // Destruction runs from the last member up: owner, client, then server, so the client is gone
    // before the server stops.
    LocalServer server;
    CurlHttpClient client;
    std::shared_ptr<int> owner = std::make_shared<int>(0);
};

TEST_F(CurlHttpClientTest, SuccessDeliversStatusBodyAndTagOnTheMainThread) {
    const auto mainThread = std::this_thread::get_id();
    std::optional<std::thread::id> calledOn;
    std::optional<HttpResponse> got;
    client.get({server.url("/ok"), "time", 5.0}, owner, [&](const HttpResponse& r) {
        calledOn = std::this_thread::get_id();
        got = r;
    });
    EXPECT_EQ(client.pending(), 1);
    stepUntil([&] { return got.has_value(); }, 8000ms);
    ASSERT_TRUE(got);
    EXPECT_EQ(*calledOn, mainThread);
    EXPECT_TRUE(got->succeeded);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->body, "{\"time\":1700000000}");
    EXPECT_EQ(got->tag, "time");
    EXPECT_EQ(client.pending(), 0);
}

TEST_F(CurlHttpClientTest, FailuresAreReportedWithAReason) {
    // A timeout carries status 0 because no answer came, while the oversized body has status 200
    // and still fails, so status alone does not tell success. Nothing handles /missing, and the
    // server itself answers 404.
    struct Case {
        std::string path;
        double timeout;
        long status;
        const char* inError;
    } cases[] = {
        {"/broken", 5.0, 500, "500"},
        {"/slow", 0.5, 0, "timed out"},  // the server answers only after 1.5 s
        {"/huge", 5.0, 200, "larger than"},
        {"/missing", 5.0, 404, "404"},
    };
    for (const Case& c : cases) {
        const auto got = fetch(server.url(c.path), c.timeout);
        ASSERT_TRUE(got) << c.path;
        EXPECT_FALSE(got->succeeded) << c.path;
        EXPECT_EQ(got->status, c.status) << c.path;
        EXPECT_NE(got->error.find(c.inError), std::string::npos) << c.path << ": " << got->error;
    }
    // A closed port: no status at all.
    const auto refused = fetch("http://127.0.0.1:1/");
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->succeeded);
    EXPECT_EQ(refused->status, 0);
    EXPECT_FALSE(refused->error.empty());
}

TEST_F(CurlHttpClientTest, OnlyWebAddressesAreFetched) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "", "http://"}) {
        std::optional<HttpResponse> got;
        client.get({url, "refused", 5.0}, owner, [&](const HttpResponse& r) { got = r; });
        EXPECT_EQ(client.pending(), 0) << url;  // never queued for the network
        EXPECT_FALSE(got) << url;                // and, like every completion, not called back at once
        Director::shared().step(0.0);
        ASSERT_TRUE(got) << url;
        EXPECT_FALSE(got->succeeded) << url;
        EXPECT_EQ(got->tag, "refused");
        EXPECT_TRUE(got->body.empty()) << url;
        EXPECT_NE(got->error.find("only http and https"), std::string::npos) << url << ": " << got->error;
    }
}

TEST_F(CurlHttpClientTest, CompletionForARequesterThatIsGoneIsDropped) {
    bool called = false;
    auto requester = std::make_shared<int>(1);
    client.get({server.url("/ok"), "", 5.0}, requester, [&](const HttpResponse&) { called = true; });
    requester.reset();
    // Waiting for pending to reach 0 shows that the request was dealt with; the five further steps
    // give a queued callback its chance to run.
    stepUntil([&] { return client.pending() == 0; }, 8000ms);
    for (int i = 0; i < 5; ++i) Director::shared().step(0.0);
    EXPECT_EQ(client.pending(), 0);
    EXPECT_FALSE(called);
    // The client still serves live requesters afterwards.
    EXPECT_TRUE(fetch(server.url("/ok")).value_or(HttpResponse{}).succeeded);
}

TEST(CurlHttpClientShutdown, DestroyingTheClientStopsARequestUnderWay) {
    Director::shared().reset();
    LocalServer server;
    // This owner outlives the client, so a missing callback cannot be put down to a requester that
    // is gone.
    auto owner = std::make_shared<int>(0);
    bool called = false;
    {
        CurlHttpClient client;
        client.get({server.url("/slow"), "", 5.0}, owner, [&](const HttpResponse&) { called = true; });
        client.get({server.url("/ok"), "", 5.0}, owner, [&](const HttpResponse&) { called = true; });
        // Time enough to get the requests under way, yet far below the 1.5 s of /slow. No step
        // runs inside this block, so an answer to /ok that is already in must be dropped as well.
        std::this_thread::sleep_for(100ms);
    }
    // The destructor did not wait for the slow answer, and nothing is delivered afterwards.
    EXPECT_FALSE(server.slowAnswered());
    for (int i = 0; i < 5; ++i) Director::shared().step(0.0);
    EXPECT_FALSE(called);
}

}  // namespace
