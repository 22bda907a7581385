// The network time service: its address from the settings, the request, and the answer's parsing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Http.h"

class NetTime {
public:
    static constexpr const char* PATH = "/v1/time/net_time";
    static constexpr const char* TAG = "net_time";
    static constexpr const char* URL_SETTING = "LANTILO_TIME_URL";
    static constexpr double DEFAULT_TIMEOUT_SECONDS = 5.0;

    // The base address set in LANTILO_TIME_URL, or empty (the desktop host's setting).
    static std::string baseUrlSetting();
    // The service URL for a base address ("http://127.0.0.1:8642" -> ".../v1/time/net_time").
    // Only http and https addresses are accepted; anything else gives an empty URL and one log line.
    static std::string serviceUrl(const std::string& baseUrl);

    // 2025-01-01 00:00 UTC: no true answer of the service is older than the game.
    static constexpr int64_t EARLIEST_TIME = 1735689600;
    // How far a true answer may run ahead of the device's clock (a clock that is a little slow).
    static constexpr int64_t MAX_AHEAD_OF_DEVICE_SECONDS = 86400;

    // The time in a body: the ten characters at offsets 20 to 29, which must all be decimal
    // digits. 0 when they are not (a shorter body, a space, a sign, a letter) and when the value
    // does not fit a 32-bit signed integer.
    static int32_t parseBody(const std::string& body);
    // Why a parsed time cannot be the real time, given the device's clock (seconds since 1970):
    // before the game existed, or more than a day ahead of the device. Null when it can be.
    static const char* whyNotReal(int32_t time, int64_t deviceNow);

    // Sends the GET with tag "net_time" to the address the host gives (HostBridge) through
    // engine::HttpClient::shared(); `done` runs on the engine's thread while `owner` lives. Without
    // an acceptable address nothing is sent and `done` receives a failed response on the next step.
    // Returns whether the request was sent.
    static bool request(std::weak_ptr<void> owner, engine::HttpClient::Callback done,
                        double timeoutSeconds = DEFAULT_TIMEOUT_SECONDS);
};
