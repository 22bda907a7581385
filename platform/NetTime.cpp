// The network time service: its address from the settings, the request, and the answer's parsing.
#include "platform/NetTime.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include "engine/core/Log.h"
#include "platform/HostBridge.h"

namespace {

constexpr size_t TIME_OFFSET = 20;
constexpr size_t TIME_LENGTH = 10;

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char want, char got) {
        return std::tolower(static_cast<unsigned char>(got)) == want;
    });
}

// Length of the scheme part ("http://", "https://"), or 0 for any other scheme.
size_t schemeLength(const std::string& url) {
    if (startsWithNoCase(url, "http://")) return 7;
    if (startsWithNoCase(url, "https://")) return 8;
    return 0;
}

// Visible ASCII only, and nothing that would end the path: no query, no fragment.
bool isPlainAddress(const std::string& url) {
    return std::all_of(url.begin(), url.end(), [](char c) {
        return c > ' ' && c < 0x7f && c != '?' && c != '#';
    });
}

// A printable excerpt for the log, so a hostile setting cannot forge log lines.
std::string forLog(const std::string& text) {
    std::string out;
    for (char c : text.substr(0, 80)) out += (c >= ' ' && c < 0x7f) ? c : '?';
    return out;
}

}  // namespace

std::string NetTime::baseUrlSetting() {
    const char* value = std::getenv(URL_SETTING);
    return value ? value : "";
}

std::string NetTime::serviceUrl(const std::string& baseUrl) {
    std::string base = baseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    size_t scheme = schemeLength(base);
    if (scheme == 0 || base.size() == scheme || base[scheme] == '/' || !isPlainAddress(base)) {
        engine::logWarning("time service address not usable (only http and https are accepted): \"%s\"",
                    forLog(baseUrl).c_str());
        return "";
    }
    return base + PATH;
}

int32_t NetTime::parseBody(const std::string& body) {
    if (body.size() < TIME_OFFSET + TIME_LENGTH) return 0;
    int64_t value = 0;
    for (size_t i = TIME_OFFSET; i < TIME_OFFSET + TIME_LENGTH; ++i) {
        if (body[i] < '0' || body[i] > '9') return 0;
        value = value * 10 + (body[i] - '0');
    }
    return value > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(value);
}

const char* NetTime::whyNotReal(int32_t time, int64_t deviceNow) {
    if (time < EARLIEST_TIME) return "before the game existed";
    if (time > deviceNow + MAX_AHEAD_OF_DEVICE_SECONDS) return "more than a day ahead of the device's clock";
    return nullptr;
}

bool NetTime::request(std::weak_ptr<void> owner, engine::HttpClient::Callback done,
                      double timeoutSeconds) {
    engine::HttpRequest req;
    const std::string base = HostBridge::host().timeServiceAddress();
    req.url = base.empty() ? "" : serviceUrl(base);
    req.tag = TAG;
    req.timeoutSeconds = timeoutSeconds;
    if (req.url.empty()) {
        // No address: the failure arrives like any other, on the next step.
        engine::OfflineHttpClient().get(req, std::move(owner), std::move(done));
        return false;
    }
    engine::HttpClient::shared().get(req, std::move(owner), std::move(done));
    return true;
}
