// The host on a computer: region from a setting or the locale, network when a time service is
// set, a rewarded-video stand-in, a logged banner.
#include "platform/DesktopHost.h"

#include <cctype>
#include <cstdlib>

#include "engine/core/Log.h"
#include "platform/NetTime.h"
#include "platform/VideoStandIn.h"

namespace {

// "zh_tw.UTF-8@euro" -> "zh_TW": language and territory only, in their usual case.
std::string languageAndTerritory(const std::string& locale) {
    // Without a '.' or '@' the search gives npos, and substr then keeps the whole name, so "zh_TW"
    // passes through.
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    bool territory = false;
    for (char& c : name) {
        if (c == '-') c = '_';
        // The flag stays set from the first separator on, so "ZH-tw" becomes "zh_TW": lower case
        // before it, upper case after.
        if (c == '_') territory = true;
        // std::toupper and std::tolower are undefined for negative values, which a plain char may
        // hold for bytes above 0x7F.
        auto u = static_cast<unsigned char>(c);
        c = static_cast<char>(territory ? std::toupper(u) : std::tolower(u));
    }
    return name;
}

bool is(const std::string& classPath, const std::string& method, const char* wantClass,
        const char* wantMethod) {
    // The std::string operands make these comparisons go by characters, not by pointer.
    return classPath == wantClass && method == wantMethod;
}

}  // namespace

DesktopHost::DesktopHost(Settings settings) : settings_(std::move(settings)) {}

DesktopHost::Settings DesktopHost::settingsFromEnvironment() {
    Settings s;
    s.timeUrl = NetTime::baseUrlSetting();
    return s;
}

int DesktopHost::regionOfLocale(const std::string& locale) {
    const std::string name = languageAndTerritory(locale);
    if (name == "zh_CN" || name == "zh_SG") return 1;
    if (name == "zh_TW" || name == "zh_HK" || name == "zh_MO") return 2;
    return 0;
}

std::string DesktopHost::localeFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, so LC_ALL="" still lets LC_MESSAGES or LANG decide.
        if (value && *value) return value;
    }
    return "";
}

int DesktopHost::region() const {
    // A set region wins as it is, even 0, and is not checked against a range.
    if (settings_.region) return *settings_.region;
    return regionOfLocale(localeFromEnvironment());
}

bool DesktopHost::isNetworkEnabled() const {
    // The empty test comes first because serviceUrl logs a warning for an address it rejects, and
    // having no time service is a normal state that should stay quiet.
    return !settings_.timeUrl.empty() && !NetTime::serviceUrl(settings_.timeUrl).empty();
}

void DesktopHost::showVideo() {
    if (settings_.scripted) return;  // the script's "reward" line plays the host's part
    if (!VideoStandIn::showOverRunningScene()) engine::logInfo("host: no rewarded video to show now");
}

void DesktopHost::hideBanner() { engine::logInfo("host: banner hidden"); }

int32_t DesktopHost::callInt(const std::string& classPath, const std::string& method) {
    if (is(classPath, method, hostcalls::ANDROID_UTILS, hostcalls::GET_REGION_NUM)) return region();
    // Any other pair yields 0, as the Host contract asks for a class or method the host does not
    // have.
    return 0;
}

bool DesktopHost::callBool(const std::string& classPath, const std::string& method) {
    if (is(classPath, method, hostcalls::ADR_UTILS, hostcalls::IS_NETWORK_ENABLED))
        return isNetworkEnabled();
    return false;
}

void DesktopHost::callVoid(const std::string& classPath, const std::string& method) {
    if (is(classPath, method, hostcalls::VIRA_UTILS, hostcalls::SHOW_VIDEO)) showVideo();
    if (is(classPath, method, hostcalls::VIRA_UTILS, hostcalls::HIDE_BANNER)) hideBanner();
}
