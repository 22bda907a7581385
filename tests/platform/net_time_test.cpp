// The network time helper: the service address, the body parser and the request it sends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Http.h"
#include "platform/DesktopHost.h"
#include "platform/HostBridge.h"
#include "platform/JniHost.h"
#include "platform/NetTime.h"
#include "platform_test_helpers.h"

namespace {

// Tests three stages of fetching the time: reading it out of a response body, judging whether it
// can be real, and building and sending the request. The first two are plain functions checked
// with tables, where 0 means that no time was found. For requests, a recording client replaces the
// shared HTTP client, so its requests stay in memory. Answers and failures alike arrive through
// the Director's queue, so a test must step a frame before it looks for them.
TEST(NetTimeParse, ReadsExactlyTenDigitsAtOffsetTwenty) {
    const std::string pad(20, 'x');
    // The parser reads characters 20 to 29, counted from 0. In the JSON body, the text up to the
    // colon after "nettime" is exactly 20 characters long, so the number starts where the parser
    // looks. All ten must be digits: 99999abcde gives 0, not 99999. The last literal is split
    // after \0 because the escape would otherwise take in the zeros that follow.
    const std::pair<std::string, int32_t> cases[] = {
        {"", 0},
        {"short body", 0},
        {std::string(19, '1'), 0},                         // one short of offset 20
        {pad, 0},                                          // exactly 20: nothing to read
        {pad + "7", 0},                                    // fewer than ten left
        {pad + "176660000", 0},                            // nine digits and the end
        {pad + "1766600000", 1766600000},
        {pad + "1766600000999", 1766600000},               // only ten characters count
        {"{\"code\":0,\"nettime\":1766600000,\"tz\":\"UTC\"}", 1766600000},
        {pad + "         5,", 0},                          // spaces are not digits
        {pad + " 176660000", 0},
        {pad + "          ", 0},
        {pad + "\"unavailable\"", 0},
        {pad + "99999abcde", 0},                           // digits up to a letter are no time
        {pad + "176660000x", 0},
        {pad + "-176660000", 0},                           // no sign
        {pad + "+176660000", 0},
        {pad + "0000000042", 42},                          // ten digits; whether real is asked apart
        {pad + "2147483647", 2147483647},                  // the largest 32-bit value
        {pad + "2147483648", 0},                           // out of range: no time
        {pad + "9999999999", 0},
        {std::string(20, '9') + "0000000042", 42},
        {std::string(1 << 16, '9'), 0},                    // huge: ten nines, out of range
        {pad + std::string("17666\0" "0000", 10), 0},
    };
    // Only the start of the body is printed, since one case is 65536 characters long.
    for (const auto& [body, value] : cases)
        EXPECT_EQ(NetTime::parseBody(body), value) << "body: " << body.substr(0, 40);
}

TEST(NetTimeParse, ATimeBeforeTheGameOrADayAheadOfTheDeviceIsNotReal) {
    const int64_t device = 1766600000;  // 2025-12-24 18:13 UTC
    // Both bounds count as real: EARLIEST_TIME itself and exactly 86400 seconds ahead of the
    // device pass, and one second beyond either fails. Only times ahead of the device are limited;
    // one 300 days behind it still passes.
    const struct {
        int64_t time;
        bool real;
    } cases[] = {
        {device, true},
        {device - 300 * 86400LL, true},  // a device clock ahead of the world is no reason
        {NetTime::EARLIEST_TIME, true},
        {NetTime::EARLIEST_TIME - 1, false},
        {42, false},
        {device + 86400, true},          // a device a day slow still gets its bonus
        {device + 86401, false},
        {2147483647, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // Null means the time is plausible; otherwise the text is the reason. Every time in the
        // table fits in 32 bits, so the cast loses nothing.
        const char* why = NetTime::whyNotReal(static_cast<int32_t>(c.time), device);
        EXPECT_EQ(why == nullptr, c.real) << (why ? why : "");
    }
    // Each bound has its own text, so a caller can tell a time too far ahead from one too early.
    EXPECT_STREQ(NetTime::whyNotReal(2147483647, device), "more than a day ahead of the device's clock");
    EXPECT_STREQ(NetTime::whyNotReal(99999, device), "before the game existed");
}

TEST(NetTimeAddress, ServiceUrlFromTheBaseAddress) {
    // Trailing slashes are dropped, however many, and a path prefix is kept. The scheme is
    // recognised in any letter case but written back as given. A base with ? or # is refused,
    // since a path added behind it would become part of the query or fragment. Empty means that no
    // request can be made.
    const std::pair<const char*, const char*> cases[] = {
        {"http://127.0.0.1:8642", "http://127.0.0.1:8642/v1/time/net_time"},
        {"http://127.0.0.1:8642/", "http://127.0.0.1:8642/v1/time/net_time"},
        {"https://time.example//", "https://time.example/v1/time/net_time"},
        {"http://host/prefix", "http://host/prefix/v1/time/net_time"},
        {"HTTPS://host", "HTTPS://host/v1/time/net_time"},
        {"", ""},
        {"ftp://host", ""},
        {"gopher://host", ""},
        {"http:/host", ""},
        {"https://", ""},
        {"http://host?query=1", ""},
        {"http://host#part", ""},
        {"http://ho st", ""},
        {"http://host\r\nX-Forged: 1", ""},
    };
    for (const auto& [base, url] : cases) EXPECT_EQ(NetTime::serviceUrl(base), url) << base;
}

// Records requests; answers each with a chosen body on the next step, while its owner lives.
class ScriptedHttpClient : public engine::HttpClient {
public:
    void get(const engine::HttpRequest& request, std::weak_ptr<void> owner, Callback done) override {
        requests.push_back(request);
        // Body and tag are copied into the task: the request is only a reference that may be gone
        // by the next step, and a test may change the body in between. The client itself is not
        // captured, so it need not outlive the task.
        engine::Director::shared().post([owner, done, body = body, tag = request.tag] {
            // Looked at on delivery rather than on sending, so an owner that goes away in between
            // gets no call.
            if (owner.expired()) return;
            engine::HttpResponse response;
            response.succeeded = true;
            response.status = 200;
            response.body = body;
            response.tag = tag;
            done(response);
        });
    }
    int pending() const override { return 0; }
    std::string body;
    std::vector<engine::HttpRequest> requests;
};

class NetTimeRequest : public PlatformTest {
protected:
    void SetUp() override {
        // The base fixture comes first, since it resets the Director and starts the scene. Its
        // TearDown also removes the shared client, so none is needed here.
        PlatformTest::SetUp();
        client = std::make_shared<ScriptedHttpClient>();
        engine::HttpClient::setShared(client);
    }
    std::shared_ptr<ScriptedHttpClient> client;
};

// The address is the host's: the desktop host's setting, or what a Java host gave the game's
// start; the process environment of a phone app has none.
TEST_F(NetTimeRequest, SendsTheTaggedGetToTheAddressTheHostGivesWithATimeout) {
    const std::string address = "http://127.0.0.1:8642/";
    // The Java host gets no VM; the address handed to its constructor is enough for this request.
    const std::shared_ptr<Host> hosts[] = {
        std::make_shared<DesktopHost>(DesktopHost::Settings{std::nullopt, address, true}),
        std::make_shared<JniHost>(nullptr, address),
    };
    // A different address in the environment as a decoy: if it were preferred to the host's, the
    // URL check below would see port 1.
    setenv(NetTime::URL_SETTING, "http://127.0.0.1:1", 1);
    for (const auto& host : hosts) {
        HostBridge::setHost(host);
        // The client is shared by both passes, so without this the second would find four requests
        // instead of two.
        client->requests.clear();
        client->body = "{\"code\":0,\"nettime\":1766600000,\"tz\":\"UTC\"}";
        // Any shared object can be the owner. It has to live past the step below, or the answers
        // would be dropped.
        auto owner = std::make_shared<int>(0);
        std::vector<engine::HttpResponse> answers;
        EXPECT_TRUE(NetTime::request(owner, [&](const engine::HttpResponse& r) { answers.push_back(r); }));
        // Gives its own timeout, while the call above leaves it out and gets the default of 5
        // seconds.
        EXPECT_TRUE(NetTime::request(owner, [&](const engine::HttpResponse& r) { answers.push_back(r); },
                                     0.25));
        ASSERT_EQ(client->requests.size(), 2u);
        EXPECT_EQ(client->requests[0].url, "http://127.0.0.1:8642/v1/time/net_time");
        EXPECT_EQ(client->requests[0].tag, "net_time");
        EXPECT_DOUBLE_EQ(client->requests[0].timeoutSeconds, 5.0);
        EXPECT_DOUBLE_EQ(client->requests[1].timeoutSeconds, 0.25);
        // The callbacks write into a vector local to this pass, so they have to run before it
        // ends.
        stepFrames(1);
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(NetTime::parseBody(answers[0].body), 1766600000);
    }
    unsetenv(NetTime::URL_SETTING);
}

TEST_F(NetTimeRequest, WithoutAUsableAddressNothingIsSentAndTheCallerHearsOfTheFailure) {
    // An empty base and one with an unsupported scheme must fail alike.
    for (const char* base : {"", "ftp://127.0.0.1:8642"}) {
        useTimeService(base);
        auto owner = std::make_shared<int>(0);
        std::vector<engine::HttpResponse> answers;
        // The return value tells the caller at once that nothing was sent; the callback still
        // comes, one step later.
        EXPECT_FALSE(
            NetTime::request(owner, [&](const engine::HttpResponse& r) { answers.push_back(r); }));
        EXPECT_TRUE(answers.empty()) << "the failure arrives on the engine's next step";
        stepFrames(1);
        ASSERT_EQ(answers.size(), 1u) << base;
        EXPECT_FALSE(answers[0].succeeded);
        EXPECT_FALSE(answers[0].error.empty());
        // The failure carries the same tag as a real answer, so a caller sorting by tag handles
        // both in one place.
        EXPECT_EQ(answers[0].tag, "net_time");
    }
    EXPECT_TRUE(client->requests.empty());
}

TEST_F(NetTimeRequest, AnAnswerForAnOwnerThatIsGoneIsDropped) {
    // The two addresses take different routes: the first answer comes from the scripted client,
    // which checks the owner itself, while with the empty base NetTime reports the failure and has
    // to make that check.
    for (const char* base : {"http://127.0.0.1:8642", ""}) {
        useTimeService(base);
        auto owner = std::make_shared<int>(0);
        int answers = 0;
        NetTime::request(owner, [&](const engine::HttpResponse&) { ++answers; });
        owner.reset();
        // One frame more than delivery needs, so a late call would be caught as well.
        stepFrames(2);
        EXPECT_EQ(answers, 0) << base;
    }
}

}  // namespace
