// The game's three calls into the host app, answered by a Java host over JNI or by the desktop host.
#pragma once

#include <memory>

#include "platform/Host.h"

class HostBridge {
public:
    // Calls the static method "()I" / "()Z" / "()V" of the class; 0, false or nothing when the
    // class or the method is missing.
    static int jniCommonIntCall(const char* methodName, const char* classPath);
    static bool jniCommonBoolCall(const char* methodName, const char* classPath);
    static void jniCommonVoidCall(const char* methodName, const char* classPath);

    // Installs the host that answers from now on (null: choose the default again on the next call).
    static void setHost(std::shared_ptr<Host> host);
    // The installed host. Without one: a JniHost when a Java VM has loaded the game library, else a
    // desktop host configured from the environment.
    static Host& host();
};
