// The host over JNI: static methods of the Java host classes, called on the current thread's
// JNI environment.
#pragma once

#include "platform/Host.h"

struct JavaVM_;

class JniHost : public Host {
public:
    // `timeServiceAddress`: the base address the Java host handed to the game's start.
    explicit JniHost(JavaVM_* vm, std::string timeServiceAddress = "");

    // The VM that loaded the game library (saved by JNI_OnLoad), or null.
    static void saveJavaVM(JavaVM_* vm);
    static JavaVM_* savedJavaVM();

    int32_t callInt(const std::string& classPath, const std::string& method) override;
    bool callBool(const std::string& classPath, const std::string& method) override;
    void callVoid(const std::string& classPath, const std::string& method) override;
    std::string timeServiceAddress() const override { return timeServiceAddress_; }

private:
    JavaVM_* vm_;
    std::string timeServiceAddress_;
};
