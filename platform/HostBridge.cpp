// The game's three calls into the host app, answered by a Java host over JNI or by the desktop host.
#include "platform/HostBridge.h"

#include "platform/DesktopHost.h"
#include "platform/JniHost.h"

namespace {

std::shared_ptr<Host>& installedHost() {
    static std::shared_ptr<Host> host;
    return host;
}

std::shared_ptr<Host> defaultHost() {
    if (JavaVM_* vm = JniHost::savedJavaVM()) return std::make_shared<JniHost>(vm);
    return std::make_shared<DesktopHost>(DesktopHost::settingsFromEnvironment());
}

}  // namespace

void HostBridge::setHost(std::shared_ptr<Host> host) { installedHost() = std::move(host); }

Host& HostBridge::host() {
    auto& host = installedHost();
    if (!host) host = defaultHost();
    return *host;
}

int HostBridge::jniCommonIntCall(const char* methodName, const char* classPath) {
    return host().callInt(classPath, methodName);
}

bool HostBridge::jniCommonBoolCall(const char* methodName, const char* classPath) {
    return host().callBool(classPath, methodName);
}

void HostBridge::jniCommonVoidCall(const char* methodName, const char* classPath) {
    host().callVoid(classPath, methodName);
}
