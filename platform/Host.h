// The host app's side of the game: answers static calls by class path and method name.
#pragma once

#include <cstdint>
#include <string>

// The host classes and methods the game calls.
namespace hostcalls {
inline constexpr const char* ANDROID_UTILS = "com/talvo/utils/AndroidUtils";
inline constexpr const char* ADR_UTILS = "com/talvo/utils/AdrUtils";
inline constexpr const char* VIRA_UTILS = "com/talvo/utils/ViRaUtils";
inline constexpr const char* GET_REGION_NUM = "getRegionNum";
inline constexpr const char* IS_NETWORK_ENABLED = "isNetworkEnabled";
inline constexpr const char* SHOW_VIDEO = "showVideo";
inline constexpr const char* HIDE_BANNER = "hideBanner";
}  // namespace hostcalls

// A host answers a call without arguments; a class or method it does not have yields 0, false or
// nothing. No failure is reported to the caller.
class Host {
public:
    virtual ~Host() = default;
    virtual int32_t callInt(const std::string& classPath, const std::string& method) = 0;
    virtual bool callBool(const std::string& classPath, const std::string& method) = 0;
    virtual void callVoid(const std::string& classPath, const std::string& method) = 0;
    // The base address of the time service, as the host gives it; empty when it gives none.
    virtual std::string timeServiceAddress() const = 0;
};
