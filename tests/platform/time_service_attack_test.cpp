// The real lantilo-timeservice against hostile clients: valid requests are answered while slow and
// idle clients hold connections, slow requests are cut off, the port is never shared, and what a
// client sends reaches the log escaped.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "time_service_helpers.h"

namespace {

// Runs a real service process and speaks to it over raw sockets: crowds of unfinished and silent
// connections, requests that outlast the read timeout, a second process after the same port, and
// malformed requests. Each test starts its own process, and in the first three a complete request
// answered with the time shows that the service still works. A Crowd owns its sockets and closes
// them in its destructor, so it has to stay in scope while the service is meant to be under load.
// The last test stops the service before reading its log, because stop() waits for the exit and
// the file is complete by then.
const std::string kTimeRequest = "GET /v1/time/net_time HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Many connections held open, each having sent `start` (a request begun and never finished, or
// nothing at all).
class Crowd {
public:
    Crowd(int port, int count, const std::string& start) {
        for (int i = 0; i < count; ++i) {
            const int fd = rawclient::connectTo(port);
            // A refused connection ends the crowd early. The constructor reports nothing, so a
            // test has to compare size() with the count it asked for.
            if (fd < 0) break;
            if (!start.empty()) send(fd, start.data(), start.size(), MSG_NOSIGNAL);
            fds_.push_back(fd);
        }
    }
    ~Crowd() {
        for (int fd : fds_) close(fd);
    }
    int size() const { return static_cast<int>(fds_.size()); }
    // One more byte on every connection, as a slow client trickles its request.
    void trickle() {
        // With a bound on connections the service has already closed many of these sockets.
        // MSG_NOSIGNAL turns a write to them into an ignored error; a SIGPIPE would end the whole
        // test program.
        for (int fd : fds_) send(fd, "x", 1, MSG_NOSIGNAL);
    }
    int closedByService() const {
        int closed = 0;
        // A patience of 0 means one look without waiting, so 1,000 sockets are counted quickly.
        for (int fd : fds_) closed += rawclient::closedByService(fd, 0.0) ? 1 : 0;
        return closed;
    }

private:
    std::vector<int> fds_;
};

bool answeredWithTheTime(const std::string& response) {
    // rfind at position 0 is a prefix test. The second search ties the JSON to the blank line that
    // ends the head, so the same text inside a header would not count; the time's value is not
    // looked at.
    return response.rfind("HTTP/1.1 200 OK\r\n", 0) == 0 &&
           response.find("\r\n\r\n{\"code\":0,\"nettime\":") != std::string::npos;
}

TEST(TimeServiceUnderAttack, ValidRequestsAreAnsweredWhileSlowAndIdleClientsHoldConnections) {
    // The two crowds need 1,500 descriptors here and as many in the service. The limit is raised
    // before the service is spawned because a child inherits it.
    if (!rawclient::allowOpenFiles(4000)) GTEST_SKIP() << "this machine allows fewer than 4000 open files";
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool bounded;  // more connections than the service keeps
    } cases[] = {
        {"1,000 slow and 500 idle within the bound", {}, false},
        {"1,000 slow and 500 idle past a bound of 200", {"--max-connections", "200"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeServiceProcess service(c.options);
        ASSERT_TRUE(service.started()) << service.firstLine();
        // No blank line follows, so the head stays unfinished however many bytes trickle() adds to
        // the X-Padding value.
        Crowd slow(service.port(), 1000, "GET /v1/time/net_time HTTP/1.1\r\nX-Padding: ");
        Crowd idle(service.port(), 500, "");
        ASSERT_EQ(slow.size(), 1000);
        ASSERT_EQ(idle.size(), 500);
        for (int round = 0; round < 3; ++round) {
            slow.trickle();
            for (int i = 0; i < 10; ++i) {
                EXPECT_TRUE(answeredWithTheTime(rawclient::exchange(service.port(), kTimeRequest)))
                    << "round " << round << ", request " << i;
            }
        }
        // Of 1,500 connections at most 200 may remain, hence at least 1,300 closed. It is a lower
        // limit because the 30 exchanges above need places too and may push out more.
        if (c.bounded) {
            // The oldest unfinished requests made room: the slow crowd came first.
            EXPECT_GE(slow.closedByService() + idle.closedByService(), 1500 - 200);
        } else {
            // This also needs the three rounds to end within the service's default read timeout,
            // since trickled bytes do not extend it.
            EXPECT_EQ(slow.closedByService() + idle.closedByService(), 0);
        }
        // Both crowds are still connected here, as they are destroyed at the end of the loop body,
        // so the exit is tested with open clients.
        EXPECT_EQ(service.stop(SIGTERM), 0);
    }
}

TEST(TimeServiceUnderAttack, ARequestThatDoesNotArriveWholeWithinTheReadTimeoutIsDropped) {
    TimeServiceProcess service({"--read-timeout", "1"});
    ASSERT_TRUE(service.started());
    const int idle = rawclient::connectTo(service.port());
    const int slow = rawclient::connectTo(service.port());
    ASSERT_GE(idle, 0);
    ASSERT_GE(slow, 0);
    bool slowDropped = false;
    for (int i = 0; i < 100 && !slowDropped; ++i) {  // a byte every 0.1 s for up to 10 s
        send(slow, "G", 1, MSG_NOSIGNAL);
        // Waiting for the close is also the pause between two bytes. If every byte restarted the
        // one-second timeout, the loop would use up its 100 rounds and leave slowDropped false.
        slowDropped = rawclient::closedByService(slow, 0.1);
    }
    EXPECT_TRUE(slowDropped) << "a byte at a time must not keep a connection forever";
    EXPECT_TRUE(rawclient::closedByService(idle, 10.0));
    close(idle);
    close(slow);
    EXPECT_TRUE(answeredWithTheTime(rawclient::exchange(service.port(), kTimeRequest)));
}

TEST(TimeServiceUnderAttack, ASecondServiceOnTheSamePortFailsClearly) {
    TimeServiceProcess first({});
    ASSERT_TRUE(first.started());
    const std::string port = std::to_string(first.port());
    std::string error;
    // runToExit passes the arguments as they are, without the constructor's `--port 0`, so this
    // process really asks for the port in use.
    EXPECT_EQ(TimeServiceProcess::runToExit({"--port", port}, &error), 1);
    EXPECT_EQ(error, "lantilo-timeservice: cannot listen on 127.0.0.1 port " + port + ": Address already in use\n");
    EXPECT_TRUE(answeredWithTheTime(rawclient::exchange(first.port(), kTimeRequest)));
}

TEST(TimeServiceUnderAttack, AnswersEveryKindOfRequestAndLogsWhatClientsSentEscaped) {
    const std::string logFile = std::filesystem::temp_directory_path() / ("timeservice-log-" + std::to_string(getpid()));
    // A fixed time makes the body a constant, so the cases can compare it whole.
    TimeServiceProcess service({"--verbose", "--fixed", "1766600000"}, logFile);
    ASSERT_TRUE(service.started());
    const std::string body = "{\"code\":0,\"nettime\":1766600000,\"tz\":\"UTC\"}";
    // The last case sends 9,005 bytes with no line end, so the refusal has to come from the size
    // alone, before the request is complete.
    struct Case {
        std::string request;
        std::string statusLine;
        std::string body;  // what follows the head
    } cases[] = {
        {kTimeRequest, "HTTP/1.1 200 OK", body},
        {"GET /v1/time/net_time?nocache=1 HTTP/1.0\n\n", "HTTP/1.1 200 OK", body},
        {"HEAD /v1/time/net_time HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK", ""},
        {"POST /v1/time/net_time HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 Method Not Allowed",
         "{\"code\":405,\"error\":\"only GET\"}"},
        {"GET /v1/time HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "{\"code\":404,\"error\":\"not found\"}"},
        {"GET /\x1b[31mred\x07 HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "{\"code\":404,\"error\":\"not found\"}"},
        {"hello\r\n\r\n", "HTTP/1.1 400 Bad Request", "{\"code\":400,\"error\":\"bad request\"}"},
        {"GET /v1/time/net_time HTTP/2.0\r\n\r\n", "HTTP/1.1 400 Bad Request", "{\"code\":400,\"error\":\"bad request\"}"},
        {"GET /" + std::string(9000, 'a'), "HTTP/1.1 431 Request Header Fields Too Large",
         "{\"code\":431,\"error\":\"request too large\"}"},
    };
    for (const Case& c : cases) {
        const std::string response = rawclient::exchange(service.port(), c.request);
        EXPECT_EQ(response.substr(0, response.find("\r\n")), c.statusLine) << c.request.substr(0, 60);
        const size_t head = response.find("\r\n\r\n");
        // Going on without a blank line would be misleading: npos + 4 wraps round to 3, and the
        // comparison below would start inside the status line.
        ASSERT_NE(head, std::string::npos) << response;
        EXPECT_EQ(response.substr(head + 4), c.body) << c.request.substr(0, 60);
        // HEAD gets no body but announces the length GET would send, here 42, so its expected
        // length comes from the outer `body` and not from the case.
        EXPECT_NE(response.find("Content-Length: " + std::to_string(c.request.rfind("HEAD", 0) == 0 ? body.size()
                                                                                                  : c.body.size())),
                  std::string::npos)
            << response;
    }
    EXPECT_EQ(service.stop(SIGTERM), 0);
    std::stringstream log;
    log << std::ifstream(logFile).rdbuf();
    std::filesystem::remove(logFile);
    EXPECT_NE(log.str().find("GET \"/v1/time/net_time\" -> 200\n"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("GET \"/\\x1b[31mred\\x07\" -> 404\n"), std::string::npos) << log.str();
    EXPECT_EQ(log.str().find('\x1b'), std::string::npos) << "no raw escape code reaches the log";
    EXPECT_NE(log.str().find("request too large -> 431\n"), std::string::npos) << log.str();
}

}  // namespace
