// The host on a computer, where no Java side runs: region from a setting or the locale, network
// when a time service is set, a rewarded-video stand-in, a logged banner.
#pragma once

#include <optional>
#include <string>

#include "platform/Host.h"

class DesktopHost : public Host {
public:
    struct Settings {
        std::optional<int> region;  // --region; without it the locale decides
        std::string timeUrl;        // base address of the time service; empty: no network
        bool scripted = false;      // a script plays the host's part: no video stand-in
    };

    explicit DesktopHost(Settings settings);
    // Settings from the environment: LANTILO_TIME_URL, no region, not scripted.
    static Settings settingsFromEnvironment();

    // Region of a locale name such as "zh_TW.UTF-8": zh_CN, zh_SG -> 1; zh_TW, zh_HK, zh_MO -> 2;
    // anything else 0.
    static int regionOfLocale(const std::string& locale);
    // The locale in effect by the usual precedence: LC_ALL, then LC_MESSAGES, then LANG (the first
    // one set and not empty).
    static std::string localeFromEnvironment();

    int region() const;
    bool isNetworkEnabled() const;
    void showVideo();
    void hideBanner();

    int32_t callInt(const std::string& classPath, const std::string& method) override;
    bool callBool(const std::string& classPath, const std::string& method) override;
    void callVoid(const std::string& classPath, const std::string& method) override;
    std::string timeServiceAddress() const override { return settings_.timeUrl; }

private:
    Settings settings_;
};
