// The host over JNI: static methods of the Java host classes, called on the current thread's
// JNI environment.
#include "platform/JniHost.h"

#include <atomic>
#include <utility>

#include "engine/core/Log.h"

namespace {
std::atomic<JavaVM_*> savedVm{nullptr};
}

void JniHost::saveJavaVM(JavaVM_* vm) { savedVm = vm; }
JavaVM_* JniHost::savedJavaVM() { return savedVm; }

JniHost::JniHost(JavaVM_* vm, std::string timeServiceAddress)
    : vm_(vm), timeServiceAddress_(std::move(timeServiceAddress)) {}

#if __has_include(<jni.h>)
#include <jni.h>

namespace {

// Detaches a thread this code attached when that thread ends.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};

JNIEnv* currentEnv(JavaVM* vm) {
    if (!vm) return nullptr;
    void* env = nullptr;
    jint got = vm->GetEnv(&env, JNI_VERSION_1_6);
    if (got == JNI_OK) return static_cast<JNIEnv*>(env);
    if (got != JNI_EDETACHED) return nullptr;
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
        engine::logError("host: cannot attach this thread to the Java VM");
        return nullptr;
    }
    thread_local AttachedThread attached;
    attached.vm = vm;
    return static_cast<JNIEnv*>(env);
}

// True (and cleared) when the last JNI step left a Java exception pending.
bool clearedException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Looks the static method up and hands it to `call`; `fallback` when the class or method is
// missing or the call throws. Local references are released, since an attached native thread
// has no Java frame to release them.
template <typename Result, typename Call>
Result callStatic(JavaVM* vm, const std::string& classPath, const std::string& method,
                  const char* signature, Result fallback, Call call) {
    JNIEnv* env = currentEnv(vm);
    if (!env) return fallback;
    jclass cls = env->FindClass(classPath.c_str());
    if (clearedException(env) || !cls) return fallback;
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature);
    Result result = fallback;
    if (!clearedException(env) && id) {
        Result value = call(env, cls, id);
        if (!clearedException(env)) result = value;
    }
    env->DeleteLocalRef(cls);
    return result;
}

}  // namespace

int32_t JniHost::callInt(const std::string& classPath, const std::string& method) {
    return callStatic<int32_t>(vm_, classPath, method, "()I", 0,
                               [](JNIEnv* env, jclass cls, jmethodID id) {
                                   return static_cast<int32_t>(env->CallStaticIntMethod(cls, id));
                               });
}

bool JniHost::callBool(const std::string& classPath, const std::string& method) {
    return callStatic<bool>(vm_, classPath, method, "()Z", false,
                            [](JNIEnv* env, jclass cls, jmethodID id) {
                                return env->CallStaticBooleanMethod(cls, id) == JNI_TRUE;
                            });
}

void JniHost::callVoid(const std::string& classPath, const std::string& method) {
    callStatic<bool>(vm_, classPath, method, "()V", false, [](JNIEnv* env, jclass cls, jmethodID id) {
        env->CallStaticVoidMethod(cls, id);
        return true;
    });
}

#else

// Built without JNI headers: no Java host can be reached.
int32_t JniHost::callInt(const std::string&, const std::string&) { return 0; }
bool JniHost::callBool(const std::string&, const std::string&) { return false; }
void JniHost::callVoid(const std::string&, const std::string&) {}

#endif
