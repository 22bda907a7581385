// The desktop host: region from the setting or the locale, network from the time service address,
// the banner, and the dispatch of the bridge's calls.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include "platform/AndroidUtils.h"
#include "platform/DesktopHost.h"
#include "platform/HostBridge.h"
#include "platform/IOSAdrHelper.h"
#include "platform/ViRaHelper.h"
#include "platform_test_helpers.h"

namespace {

// Sets the locale variables for one test and restores them afterwards.
class LocaleEnvironment {
public:
    // All three variables are handled, not just the given ones: a name missing from the map is
    // unset, so the locale of the machine running the tests cannot decide a case.
    explicit LocaleEnvironment(const std::map<std::string, std::string>& values) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = getenv(name);
            // The value is copied before the variable is changed, because the pointer from getenv
            // may not survive setenv or unsetenv.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            auto it = values.find(name);
            if (it == values.end()) unsetenv(name);
            else setenv(name, it->second.c_str(), 1);
        }
    }
    // Variables that were unset before are unset again rather than set to an empty text, so the
    // next object saves the true original state.
    ~LocaleEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DesktopHostLocale, RegionOfLocaleNames) {
    // The language must be zh and the country decides: CN and SG give 1, TW, HK and MO give 2.
    // Letter case, a dash for the underscore, and an encoding or modifier after the country make
    // no difference. Whole parts must match, so zh_CNX and xzh_CN give 0, and so does en_CN, where
    // only the country fits.
    const std::pair<const char*, int> cases[] = {
        {"zh_CN", 1},        {"zh_CN.UTF-8", 1}, {"zh_SG.GB2312", 1}, {"zh-cn", 1},
        {"zh_TW.UTF-8", 2},  {"zh_HK", 2},       {"zh_MO.UTF-8@x", 2}, {"ZH_tw", 2},
        {"zh", 0},           {"zh_", 0},         {"en_US.UTF-8", 0},  {"ja_JP", 0},
        {"C", 0},            {"POSIX", 0},       {"", 0},             {"zh_CNX", 0},
        {"xzh_CN", 0},       {"en_CN", 0},
    };
    for (const auto& [locale, region] : cases)
        EXPECT_EQ(DesktopHost::regionOfLocale(locale), region) << locale;
}

TEST(DesktopHostLocale, FirstSetVariableDecidesAndTheSettingWins) {
    struct Case {
        std::map<std::string, std::string> environment;
        // Optional, so that a setting of 0 can be told from no setting at all.
        std::optional<int> setting;
        int region;
    };
    // LC_ALL is asked before LC_MESSAGES, and LANG last. In the third case en_GB decides for 0
    // although both later variables name a Chinese locale: the search stops at the first non-empty
    // value, not at the first one with a region. A setting beats the environment even when it is
    // 0, and 7 is handed through unchanged.
    const Case cases[] = {
        {{{"LANG", "zh_CN.UTF-8"}}, std::nullopt, 1},
        {{{"LC_MESSAGES", "zh_TW.UTF-8"}, {"LANG", "zh_CN.UTF-8"}}, std::nullopt, 2},
        {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_MESSAGES", "zh_TW"}, {"LANG", "zh_CN"}}, std::nullopt, 0},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "zh_HK"}}, std::nullopt, 2},  // empty counts as unset
        {{}, std::nullopt, 0},
        {{{"LANG", "zh_CN.UTF-8"}}, 2, 2},
        {{{"LANG", "zh_TW.UTF-8"}}, 0, 0},
        {{}, 7, 7},
    };
    for (const Case& c : cases) {
        // Lives until the end of the pass, so it covers both building the host and asking it.
        LocaleEnvironment environment(c.environment);
        DesktopHost::Settings settings;
        settings.region = c.setting;
        HostBridge::setHost(std::make_shared<DesktopHost>(settings));
        EXPECT_EQ(AndroidUtils::getRegionNum(), c.region)
            << "LANG=" << (getenv("LANG") ? getenv("LANG") : "(unset)");
    }
    // The bridge's host is shared by the whole process and would otherwise leak into later tests.
    HostBridge::setHost(nullptr);
}

TEST(DesktopHostNetwork, UsableOnlyWithAnHttpOrHttpsTimeServiceAddress) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"http://127.0.0.1:8642", true},
        {"https://time.example:443/", true},
        {"HTTP://127.0.0.1:8642", true},
        {"ftp://127.0.0.1", false},
        {"file:///etc/passwd", false},
        {"127.0.0.1:8642", false},
        {"http://", false},
        {"http:///path", false},
        {"http://127.0.0.1:8642/x y", false},
        {"http://127.0.0.1:8642/\nforged", false},
    };
    for (const auto& [address, usable] : cases) {
        DesktopHost::Settings settings;
        settings.timeUrl = address;
        HostBridge::setHost(std::make_shared<DesktopHost>(settings));
        // The test starts no server, so a true answer rests on the form of the address alone.
        EXPECT_EQ(IOSAdrHelper::isNetworkEnabled(), usable) << address;
    }
    HostBridge::setHost(nullptr);
}

using DesktopHostCalls = PlatformTest;

TEST_F(DesktopHostCalls, UnknownClassesAndMethodsGetDefaults) {
    DesktopHost::Settings settings;
    // Region 2 and a usable address make the proper calls answer something other than the
    // defaults, so a 0 or false below really means that the call was not recognised.
    settings.region = 2;
    settings.timeUrl = "http://127.0.0.1:1";
    HostBridge::setHost(std::make_shared<DesktopHost>(settings));
    // Each of these calls spoils one part of a valid pairing: the class is unknown or the wrong
    // one, or the method is asked for with the wrong return type.
    EXPECT_EQ(HostBridge::jniCommonIntCall("getRegionNum", "com/talvo/utils/Other"), 0);
    EXPECT_EQ(HostBridge::jniCommonIntCall("isNetworkEnabled", "com/talvo/utils/AdrUtils"), 0);
    EXPECT_FALSE(HostBridge::jniCommonBoolCall("getRegionNum", "com/talvo/utils/AndroidUtils"));
    EXPECT_FALSE(HostBridge::jniCommonBoolCall("isNetworkEnabled", "com/talvo/utils/ViRaUtils"));
    HostBridge::jniCommonVoidCall("showVideo", "com/talvo/utils/AdrUtils");
    HostBridge::jniCommonVoidCall("nothing", "com/talvo/utils/ViRaUtils");
    EXPECT_EQ(scene->getChildren().size(), 0u) << "no stand-in for a call the host does not know";
    EXPECT_TRUE(logLines.empty());
    // The same host still answers the right pairings after the failed ones.
    EXPECT_EQ(AndroidUtils::getRegionNum(), 2);
    EXPECT_TRUE(IOSAdrHelper::isNetworkEnabled());
}

TEST_F(DesktopHostCalls, HideBannerLogsOneLine) {
    HostBridge::setHost(std::make_shared<DesktopHost>(DesktopHost::Settings{}));
    ViRaHelper::hideBanner();
    // Fatal on a mismatch, since the next line reads the first entry.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], "host: banner hidden");
}

TEST_F(DesktopHostCalls, WithoutAnInstalledHostTheEnvironmentDecides) {
    LocaleEnvironment environment(std::map<std::string, std::string>{{"LANG", "zh_TW.UTF-8"}});
    setenv("LANTILO_TIME_URL", "http://127.0.0.1:8642", 1);
    // The host is cleared after each change of the environment, so the checks hold whether the
    // bridge reads the variables at every call or keeps what it read first.
    HostBridge::setHost(nullptr);
    EXPECT_EQ(AndroidUtils::getRegionNum(), 2);
    EXPECT_TRUE(IOSAdrHelper::isNetworkEnabled());
    // The locale guard does not cover this variable, so it is removed by hand.
    unsetenv("LANTILO_TIME_URL");
    HostBridge::setHost(nullptr);
    EXPECT_FALSE(IOSAdrHelper::isNetworkEnabled());
}

}  // namespace
