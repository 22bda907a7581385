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

    // The base address set in LANTILO_TIME_URL, or empty.
    static std::string baseUrlSetting();
    // The service URL for a base address ("http://127.0.0.1:8642" -> ".../v1/time/net_time").
    // Only http and https addresses are accepted; anything else gives an empty URL and one log line.
    static std::string serviceUrl(const std::string& baseUrl);
    // The service URL from the setting; empty when none is set or it is not acceptable.
    static std::string serviceUrl();
    // True when the setting holds an acceptable address.
    static bool isConfigured();

    // The time in a body: up to ten characters from offset 20 (none when the body is shorter than
    // 20), leading spaces skipped, an optional sign, the digits up to the first non-digit. 0 when
    // there are no digits, and 0 when the value does not fit a 32-bit signed integer.
    static int32_t parseBody(const std::string& body);

    // Sends the GET with tag "net_time" through engine::HttpClient::shared(); `done` runs on the
    // engine's thread while `owner` lives. Without an acceptable address nothing is sent and `done`
    // receives a failed response on the next step. Returns whether the request was sent.
    static bool request(std::weak_ptr<void> owner, engine::HttpClient::Callback done,
                        double timeoutSeconds = DEFAULT_TIMEOUT_SECONDS);
};
