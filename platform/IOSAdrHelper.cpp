// The host's network state.
#include "platform/IOSAdrHelper.h"

#include "platform/HostBridge.h"

bool IOSAdrHelper::isNetworkEnabled() {
    return HostBridge::jniCommonBoolCall(hostcalls::IS_NETWORK_ENABLED, hostcalls::ADR_UTILS);
}
