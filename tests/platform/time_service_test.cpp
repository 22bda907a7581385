// The real lantilo-timeservice, asked through NetTime and the real HTTP client: the time at offset
// 20, failures, a service that never answers, clean stops and option errors.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/CurlHttpClient.h"
#include "engine/core/Director.h"
#include "engine/core/Store.h"
#include "platform/NetTime.h"
#include "platform_test_helpers.h"
#include "time_service_helpers.h"

namespace {

// Asks a real service process for the time through NetTime and the curl client, and checks both
// the raw answer and what NetTime::parseBody makes of it. ask() points NetTime at the service,
// sends the request and steps frames by hand until the callback has filled in the answer, so it
// needs a service that has already started. The two TimeServiceProgram tests at the end use no
// engine: they check the program's exit status after a signal and after options it refuses.
class TimeServiceTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // This comes after the base SetUp so that the curl client is the one in place when a test
        // begins.
        engine::HttpClient::setShared(std::make_shared<engine::CurlHttpClient>());
    }
    // Asks the service and steps the engine until the answer arrives; nothing when no answer came
    // within `patience` seconds of real time.
    std::optional<engine::HttpResponse> ask(const TimeServiceProcess& service,
                                            double timeout = NetTime::DEFAULT_TIMEOUT_SECONDS,
                                            double patience = 20.0) {
        useTimeService(service.baseUrl());
        auto owner = std::make_shared<int>(0);
        std::optional<engine::HttpResponse> answer;
        if (!NetTime::request(owner, [&](const engine::HttpResponse& r) { answer = r; }, timeout))
            return std::nullopt;
        // `timeout` belongs to the request and ends it with a failed answer; `patience` is this
        // loop's own limit and ends it with no answer at all.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(patience);
        while (!answer && std::chrono::steady_clock::now() < giveUp) {
            stepFrames(1);
            // Frames are stepped much faster than real time, so the pause gives the service real
            // time to answer.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return answer;
    }
};

TEST_F(TimeServiceTest, AnswersTheTimeAsTenCharactersAtOffsetTwenty) {
    // Read once for all cases, so the 5 s tolerance below also has to cover starting and stopping
    // the services of the earlier cases.
    const long long now = std::time(nullptr);
    struct Case {
        std::vector<std::string> options;
        long long expected;  // for the clock cases, within a few seconds
        bool fromClock;
    };
    const Case cases[] = {
        {{"--fixed", "1766600000"}, 1766600000, false},
        {{}, now, true},
        {{"--offset", "86400"}, now + 86400, true},
        {{"--offset", "-86400"}, now - 86400, true},
    };
    for (const Case& c : cases) {
        TimeServiceProcess service(c.options);
        ASSERT_TRUE(service.started()) << "first line: " << service.firstLine();
        auto answer = ask(service);
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(answer->succeeded) << answer->error;
        EXPECT_EQ(answer->status, 200);
        // The text up to the number is 20 characters long and the number fills ten, at positions
        // 20 to 29, so a shorter body cannot hold a whole time.
        ASSERT_GE(answer->body.size(), 30u);
        EXPECT_EQ(answer->body.substr(0, 20), "{\"code\":0,\"nettime\":");
        const int32_t time = NetTime::parseBody(answer->body);
        if (c.fromClock)
            EXPECT_NEAR(static_cast<double>(time), static_cast<double>(c.expected), 5.0);
        else
            EXPECT_EQ(time, c.expected);
        EXPECT_EQ(service.stop(SIGTERM), 0);
    }
}

// A number shorter than ten digits is right-aligned, so the body stays JSON; the game takes it
// for no time.
TEST_F(TimeServiceTest, AShortTimeIsLedBySpacesAndIsNoTimeToTheGame) {
    TimeServiceProcess service({"--fixed", "5"});
    ASSERT_TRUE(service.started()) << "first line: " << service.firstLine();
    auto answer = ask(service);
    ASSERT_TRUE(answer.has_value());
    ASSERT_GE(answer->body.size(), 30u);
    // The 5 is led by nine spaces to fill its ten places.
    EXPECT_EQ(answer->body.substr(20, 10), "         5");
    EXPECT_EQ(NetTime::parseBody(answer->body), 0);
}

TEST_F(TimeServiceTest, FailingAnswersGiveNoTime) {
    struct Case {
        std::vector<std::string> options;
        // This is about the HTTP exchange alone. Garbage with status 200 still succeeds, and it is
        // parseBody that turns it down.
        bool succeeded;
        long status;
    };
    const Case cases[] = {
        {{"--error"}, false, 500},
        {{"--garbage"}, true, 200},
        {{"--fixed", "9999999999"}, true, 200},  // ten digits, beyond 32 bits
    };
    for (const Case& c : cases) {
        TimeServiceProcess service(c.options);
        ASSERT_TRUE(service.started());
        auto answer = ask(service);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->succeeded, c.succeeded) << c.options[0];
        EXPECT_EQ(answer->status, c.status);
        if (!c.succeeded) {
            EXPECT_FALSE(answer->error.empty());
        }
        // 9999999999 lies above 2147483647, the largest 32-bit time. It has to become 0, not some
        // wrapped value that looks like a date.
        EXPECT_EQ(NetTime::parseBody(answer->body), 0) << answer->body;
    }
}

TEST_F(TimeServiceTest, AServiceThatNeverAnswersTimesOutAndStoresNothing) {
    TimeServiceProcess service({"--delay", "60"});
    ASSERT_TRUE(service.started());
    // A copy of the whole store, so a change to any key shows in the comparison below.
    const auto storedBefore = engine::Store::shared().values();
    const auto asked = std::chrono::steady_clock::now();
    auto answer = ask(service, 0.5);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    ASSERT_TRUE(answer.has_value()) << "the time-out must end the request";
    EXPECT_FALSE(answer->succeeded);
    EXPECT_FALSE(answer->error.empty());
    // The request's limit is 0.5 s and the service's delay 60 s. A bound of 30 s leaves room for a
    // slow machine and still tells the two apart.
    EXPECT_LT(waited, 30.0) << "ended by the request's time-out, not by the service";
    EXPECT_EQ(engine::Store::shared().values(), storedBefore);
    // Stopping while the late answer is still pending is clean too.
    EXPECT_EQ(service.stop(SIGTERM), 0);
}

TEST(TimeServiceProgram, StopsCleanlyOnSignals) {
    for (int signal : {SIGTERM, SIGINT}) {
        TimeServiceProcess service({});
        ASSERT_TRUE(service.started());
        // stop() gives -1 when the signal itself killed the process, so 0 means the service caught
        // the signal and exited normally.
        EXPECT_EQ(service.stop(signal), 0) << "signal " << signal;
    }
}

TEST(TimeServiceProgram, RejectsBadOptions) {
    // Status 2 stands for options the program refuses to read, such as a port above 65535 or a
    // missing value. Status 1 is for the well-formed address it cannot listen on, and 0 is for
    // asking for help.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"--help"}, 0},
        {{"--bogus"}, 2},
        {{"--port"}, 2},
        {{"--port", "70000"}, 2},
        {{"--port", "80x"}, 2},
        {{"--fixed", "-1"}, 2},
        {{"--fixed", "12345678901"}, 2},
        {{"--offset", "soon"}, 2},
        {{"--delay", "-1"}, 2},
        {{"--delay", "abc"}, 2},
        {{"--read-timeout", "0"}, 2},
        {{"--max-connections", "5"}, 2},
        {{"--address", "localhost"}, 2},
        {{"--address", "192.0.2.1"}, 1},  // not an address of this machine
    };
    for (const auto& [arguments, status] : cases)
        EXPECT_EQ(TimeServiceProcess::runToExit(arguments), status) << arguments[0];
    std::string error;
    EXPECT_EQ(TimeServiceProcess::runToExit({"--port", "80x"}, &error), 2);
    // Only the first line is compared whole; the usage after it is checked by one of its entries,
    // so its other wording can change freely.
    EXPECT_EQ(error.substr(0, error.find('\n')),
              "lantilo-timeservice: --port takes a whole number from 0 to 65535, not \"80x\"");
    EXPECT_NE(error.find("\n  --read-timeout SECONDS "), std::string::npos) << "the usage follows:\n" << error;
}

}  // namespace
