// The host's device region.
#include "platform/AndroidUtils.h"

#include "platform/HostBridge.h"

// Asks the installed host afresh on each call and stores nothing.
int AndroidUtils::getRegionNum() {
    return HostBridge::jniCommonIntCall(hostcalls::GET_REGION_NUM, hostcalls::ANDROID_UTILS);
}
