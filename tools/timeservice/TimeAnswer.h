// What the time service answers: the request line read, the reply chosen, the response written.
#pragma once

#include <string>
#include <string_view>

#include "tools/timeservice/ServiceOptions.h"

namespace timeservice {

constexpr std::string_view kTimePath = "/v1/time/net_time";

struct Request {
    bool valid = false;  // a request line "METHOD TARGET HTTP/1.x"
    std::string method;
    std::string target;
    bool headOnly() const { return method == "HEAD"; }
};

struct Reply {
    int status = 200;
    std::string body;
};

// Reads the request line at the start of a request head.
Request readRequestLine(std::string_view head);
// A GET or HEAD of the time's path (with any query).
bool asksForTime(const Request& request);
// The reply to a request; `now` is the clock's time in seconds since 1970.
Reply replyTo(const Request& request, const ServiceOptions& options, long long now);
// {"code":0,"nettime":1766600000,"tz":"UTC"}: the time right-aligned in ten characters at offset
// 20, so a shorter number is led by spaces and the body stays valid JSON.
std::string timeBody(long long seconds);
Reply stoppingReply();
Reply tooLargeReply();
// The whole HTTP/1.1 response; the connection closes after it.
std::string responseText(const Reply& reply, bool headOnly);
// Printable ASCII as it is, quotes, backslashes and every other byte as \xNN; cut after `most`.
std::string escapedForLog(std::string_view text, size_t most = 200);

}  // namespace timeservice
