// The time service's command line.
#include "tools/timeservice/ServiceOptions.h"

#include <arpa/inet.h>

#include "engine/core/ArgParser.h"

namespace timeservice {
namespace {

// An IPv4 or IPv6 address written as numbers.
std::string readAddress(const std::string& text, std::string& address) {
    // Sixteen bytes hold the larger of the two forms, an IPv6 address. The parsed bytes are
    // discarded, since only the success of the parse matters here; a host name such as localhost
    // is refused because inet_pton does no lookup.
    unsigned char bytes[16];
    if (inet_pton(AF_INET, text.c_str(), bytes) != 1 && inet_pton(AF_INET6, text.c_str(), bytes) != 1)
        return "takes a numeric IPv4 or IPv6 address such as 127.0.0.1 or ::1";
    address = text;
    return {};
}

// Binds each option to a field of the given object by reference, so that object must outlive the
// parser. Parsing and the help text both use this one table, which keeps them in step.
engine::ArgParser describe(ServiceOptions& o) {
    engine::ArgParser p;
    p.value("--address", "ADDR", [&o](const std::string& text) { return readAddress(text, o.address); },
            "address to listen on (default 127.0.0.1; 0.0.0.0 or :: for every interface)");
    p.integer("--port", "N", o.port, 0, 65535, "port to listen on (default 8642; 0 picks a free one)");
    // When this is set, answerTime ignores the offset. Its range already fits the ten digits of
    // the body, whereas clock plus offset can leave that range and is checked for each answer.
    p.integer("--fixed", "SECONDS", o.fixed, 0LL, ServiceOptions::kMostSeconds,
              "always answer this time (seconds since 1970-01-01 UTC)");
    p.integer("--offset", "SECONDS", o.offset, -ServiceOptions::kMostSeconds, ServiceOptions::kMostSeconds,
              "add this to the real clock (negative allowed)");
    p.flag("--error", o.error, "answer 500");
    p.flag("--garbage", o.garbage, "answer a body without a time at offset 20");
    p.decimal("--delay", "SECONDS", o.delay, 0.0, 3600.0, "answer this late (fractions allowed)");
    p.decimal("--read-timeout", "SECONDS", o.readTimeout, 0.1, 600.0,
              "drop a connection whose request has not arrived whole by then (default 5)");
    // The minimum of 16 is also the floor TimeServer::listen uses when it lowers the bound to fit
    // the open-file limit.
    p.integer("--max-connections", "N", o.maxConnections, 16, 1'000'000,
              "open connections at most (default 4096); past it the oldest unfinished\n"
              "request is dropped to make room");
    p.flag("--verbose", o.verbose, "log every request on standard error");
    p.finalFlag("--help", o.help, "show this text");
    p.alias("-h", "--help");
    return p;
}

}  // namespace

bool ServiceOptions::parse(const std::vector<std::string>& args, ServiceOptions& options, std::string& error) {
    return describe(options).parse(args, error);
}

std::string ServiceOptions::usage() {
    // The parser needs fields to bind to even when it only prints help; nothing is parsed into
    // this object.
    ServiceOptions scratch;
    return "usage: lantilo-timeservice [options]\n"
           "Serves GET /v1/time/net_time over HTTP, one request per connection.\n" +
           describe(scratch).help() +
           "The first line on standard output is \"listening on http://ADDR:PORT\".\n";
}

}  // namespace timeservice
