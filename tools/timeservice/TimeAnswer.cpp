// What the time service answers.
#include "tools/timeservice/TimeAnswer.h"

#include <cstdio>
#include <optional>

namespace timeservice {
namespace {

// The time field starts at offset 20: the prefix is exactly twenty characters.
constexpr char kBodyPrefix[] = "{\"code\":0,\"nettime\":";
// The array's size counts the terminating zero, hence the minus one.
static_assert(sizeof(kBodyPrefix) - 1 == 20, "the time must start at offset 20");

// The error text goes into the JSON unescaped, so callers must pass text without quotes or
// backslashes. A 404 with "not found" gives {"code":404,"error":"not found"}.
Reply failure(int status, const char* error) {
    return {status, "{\"code\":" + std::to_string(status) + ",\"error\":\"" + error + "\"}"};
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        default: return "Unknown";
    }
}

// The time to answer; nothing when it does not fit ten digits.
std::optional<long long> answerTime(const ServiceOptions& o, long long now) {
    // A fixed time wins over clock and offset. With the clock at 1000 and an offset of -2000 the
    // sum is -1000, which yields nothing and so a 500.
    const long long time = o.fixed ? *o.fixed : now + o.offset;
    if (time < 0 || time > ServiceOptions::kMostSeconds) return std::nullopt;
    return time;
}

}  // namespace

Request readRequestLine(std::string_view head) {
    Request r;
    const std::string_view line = head.substr(0, head.find_first_of("\r\n"));
    const size_t firstSpace = line.find(' ');
    // A missing first space is carried on as npos, so a line with fewer than two spaces ends up
    // whole in the method and stays invalid.
    const size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos) {
        r.method = std::string(line);
        return r;
    }
    r.method = std::string(line.substr(0, firstSpace));
    r.target = std::string(line.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    const std::string_view version = line.substr(secondSpace + 1);
    // Everything after the second space counts as the version, so "GET /a b HTTP/1.1" fails: its
    // version would be "b HTTP/1.1", ten characters instead of eight.
    r.valid = !r.method.empty() && !r.target.empty() && version.size() == 8 && version.substr(0, 7) == "HTTP/1.";
    return r;
}

bool asksForTime(const Request& request) {
    return request.valid && request.target.substr(0, request.target.find('?')) == kTimePath &&
           (request.method == "GET" || request.method == "HEAD");
}

Reply replyTo(const Request& request, const ServiceOptions& options, long long now) {
    if (!request.valid) return failure(400, "bad request");
    if (request.target.substr(0, request.target.find('?')) != kTimePath) return failure(404, "not found");
    // The request is valid and the path matches by now, so only the method can make this fail.
    if (!asksForTime(request)) return failure(405, "only GET");
    const std::optional<long long> time = answerTime(options, now);
    // Tested before the garbage option, so the error option wins when both are set.
    if (options.error || !time) return failure(500, "time unavailable");
    if (options.garbage) return {200, "{\"code\":0,\"nettime\":\"unavailable\",\"tz\":\"UTC\"}"};
    return {200, timeBody(*time)};
}

std::string timeBody(long long seconds) {
    char body[96];
    // The padding keeps the length fixed at 20 + 10 + 12 = 42 characters for times within ten
    // digits; 5 is written as nine spaces and the digit.
    std::snprintf(body, sizeof body, "%s%10lld,\"tz\":\"UTC\"}", kBodyPrefix, seconds);
    return body;
}

Reply stoppingReply() { return failure(503, "stopping"); }

Reply tooLargeReply() { return failure(431, "request too large"); }

// Content-Length gives the size of the full body even when only the head is sent, as HTTP allows
// for HEAD.
std::string responseText(const Reply& reply, bool headOnly) {
    std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) +
                       "\r\n"
                       "Content-Type: application/json\r\n"
                       "Content-Length: " +
                       std::to_string(reply.body.size()) +
                       "\r\n"
                       "Cache-Control: no-store\r\n"
                       "Connection: close\r\n";
    if (reply.status == 405) text += "Allow: GET, HEAD\r\n";
    text += "\r\n";
    if (!headOnly) text += reply.body;
    return text;
}

// The limit counts input bytes, not output: 200 unprintable bytes become 800 characters plus the
// dots. Line breaks are escaped too, so a request stays on one log line.
std::string escapedForLog(std::string_view text, size_t most) {
    std::string out;
    for (size_t i = 0; i < text.size() && i < most; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // Room for the backslash, the x, two hex digits and the terminating zero.
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        }
    }
    if (text.size() > most) out += "...";
    return out;
}

}  // namespace timeservice
