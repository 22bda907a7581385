// The host's advertisements: the rewarded video and the banner.
#include "platform/ViRaHelper.h"

#include "platform/HostBridge.h"

void ViRaHelper::showVideo() {
    HostBridge::jniCommonVoidCall(hostcalls::SHOW_VIDEO, hostcalls::VIRA_UTILS);
}

void ViRaHelper::hideBanner() {
    HostBridge::jniCommonVoidCall(hostcalls::HIDE_BANNER, hostcalls::VIRA_UTILS);
}
