// The host bridge against a real Java VM running the test host classes: values, missing classes
// and methods, failing host methods, unattached threads and the reward callback.
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "platform/AndroidUtils.h"
#include "platform/GameKeys.h"
#include "platform/HostBridge.h"
#include "platform/IOSAdrHelper.h"
#include "platform/JniHost.h"
#include "platform/ViRaHelper.h"

// Calls the game's host helpers through JNI on Java test classes in one VM that lasts for the
// whole process. Tests choose the host's answers by setting static Java fields and read static
// counters to see which calls arrived. This Java state outlives a test, so values are set before
// use and counters are compared with an earlier reading. The reward goes the other way, from Java
// through this native function into the engine and the store, and takes effect only when the
// Director steps. Declaring the function here lets the VM setup register it by address.
extern "C" JNIEXPORT void JNICALL Java_com_talvo_utils_ViRaUtils_giveVideoReward(JNIEnv*, jclass);

namespace {

// One VM per process, created on first use with the test host classes on its class path.
JavaVM* testVm() {
    // A static local runs its initialiser once, which matters because a process cannot reliably
    // create a second Java VM, even after destroying the first. A failed start is remembered as
    // null, and SetUp then stops each test.
    static JavaVM* vm = [] {
        // Must stay alive until the VM is created: the option below only points into this string.
        std::string classPath = std::string("-Djava.class.path=") + LANTILO_TEST_HOST_JAR;
        // The -Xrs option makes the VM use fewer operating system signals, leaving them to the
        // test process.
        JavaVMOption options[2] = {{const_cast<char*>(classPath.c_str()), nullptr},
                                   {const_cast<char*>("-Xrs"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return created;
        // A plain program resolves native methods only by registration.
        jclass vira = env->FindClass("com/talvo/utils/ViRaUtils");
        // Name and signature must match the Java declaration: "()V" is a method without arguments
        // that returns nothing.
        JNINativeMethod reward{const_cast<char*>("giveVideoReward"), const_cast<char*>("()V"),
                               reinterpret_cast<void*>(&Java_com_talvo_utils_ViRaUtils_giveVideoReward)};
        // Has to happen before Java calls the method, or that call would end in an
        // UnsatisfiedLinkError.
        env->RegisterNatives(vira, &reward, 1);
        return created;
    }();
    return vm;
}

// GetEnv answers for the calling thread and gives null on one that is not attached. The thread
// that created the VM is attached, so this and the helpers built on it belong on that thread, not
// on a worker.
JNIEnv* mainEnv() {
    void* env = nullptr;
    testVm()->GetEnv(&env, JNI_VERSION_1_8);
    return static_cast<JNIEnv*>(env);
}

// Returns a local reference, valid only on the calling thread. For a missing class it is null and
// an exception stays pending, so pass only names that exist.
jclass hostClass(const char* name) { return mainEnv()->FindClass(name); }

// The field must be a static int: a wrong name or type yields a null field ID, which must not be
// used.
void setStaticInt(const char* cls, const char* field, int value) {
    JNIEnv* env = mainEnv();
    jclass c = hostClass(cls);
    env->SetStaticIntField(c, env->GetStaticFieldID(c, field, "I"), value);
}

int staticInt(const char* cls, const char* field) {
    JNIEnv* env = mainEnv();
    jclass c = hostClass(cls);
    return env->GetStaticIntField(c, env->GetStaticFieldID(c, field, "I"));
}

void setStaticBool(const char* cls, const char* field, bool value) {
    JNIEnv* env = mainEnv();
    jclass c = hostClass(cls);
    env->SetStaticBooleanField(c, env->GetStaticFieldID(c, field, "Z"), value ? JNI_TRUE : JNI_FALSE);
}

// Counts the "finished entering" notifications the running scene receives.
class CountingScene : public engine::Scene {
public:
    void onEnterTransitionDidFinish() override {
        // The base class still gets its notification, so the scene behaves like an ordinary one
        // apart from the count.
        engine::Scene::onEnterTransitionDidFinish();
        ++enterFinished;
    }
    int enterFinished = 0;
};

class HostBridgeJvm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(testVm(), nullptr) << "the Java VM did not start";
        JniHost::saveJavaVM(testVm());
        HostBridge::setHost(std::make_shared<JniHost>(testVm()));
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // chose.
        char folder[] = "/tmp/lantilo-jvm-test-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dataDir = folder;
        engine::Store::shared().open(dataDir);
        engine::Director::shared().reset();
        engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
        engine::setLogLevel(engine::LogLevel::Debug);  // these tests read routine lines too
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture and must go before the fixture is destroyed, or
        // the next log line would reach a dead object.
        engine::setLogSink(nullptr);
        engine::setLogLevel(engine::LogLevel::Warning);
        HostBridge::setHost(nullptr);
        engine::Director::shared().reset();
        // The store lets go of the folder before the folder is deleted.
        engine::Store::shared().resetInMemory();
        std::filesystem::remove_all(dataDir);
    }
    std::string dataDir;
    std::vector<std::string> logLines;
};

TEST_F(HostBridgeJvm, HelpersReturnWhatTheHostAnswers) {
    // The bridge passes the number on as it is, so 7 and the negative value must come back
    // unchanged too.
    for (int region : {0, 1, 2, 7, -3}) {
        setStaticInt("com/talvo/utils/AndroidUtils", "region", region);
        EXPECT_EQ(AndroidUtils::getRegionNum(), region);
    }
    for (bool enabled : {true, false}) {
        setStaticBool("com/talvo/utils/AdrUtils", "networkEnabled", enabled);
        EXPECT_EQ(IOSAdrHelper::isNetworkEnabled(), enabled);
    }
    // The counters run on for the life of the VM, so only the difference is checked. Calling
    // hideBanner twice shows that every call arrives.
    const int videos = staticInt("com/talvo/utils/ViRaUtils", "showVideoCalls");
    const int banners = staticInt("com/talvo/utils/ViRaUtils", "hideBannerCalls");
    ViRaHelper::showVideo();
    ViRaHelper::hideBanner();
    ViRaHelper::hideBanner();
    EXPECT_EQ(staticInt("com/talvo/utils/ViRaUtils", "showVideoCalls"), videos + 1);
    EXPECT_EQ(staticInt("com/talvo/utils/ViRaUtils", "hideBannerCalls"), banners + 2);
}

TEST_F(HostBridgeJvm, MissingOrFailingHostMethodsGiveDefaultsAndLeaveNoException) {
    // Values other than the defaults, so that the last two checks can tell a working call from a
    // failed one.
    setStaticInt("com/talvo/utils/AndroidUtils", "region", 2);
    setStaticBool("com/talvo/utils/AdrUtils", "networkEnabled", true);
    struct Case {
        const char* classPath;
        const char* method;
    };
    const Case cases[] = {
        {"com/talvo/utils/NoSuchUtils", "getRegionNum"},    // missing class
        {"com/talvo/utils/AndroidUtils", "noSuchMethod"},   // missing method
        {"com/talvo/utils/AndroidUtils", "failingRegion"},  // the host method throws
        {"com/talvo/utils/ViRaUtils", "showVideo"},         // a "()V" method asked for "()I"/"()Z"
        {"not a class name", "getRegionNum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classPath) + "." + c.method);
        EXPECT_EQ(HostBridge::jniCommonIntCall(c.method, c.classPath), 0);
        // Checked after each call, because most JNI functions must not be called while an
        // exception is pending; one left behind would spoil the next lookup.
        EXPECT_FALSE(mainEnv()->ExceptionCheck());
        EXPECT_FALSE(HostBridge::jniCommonBoolCall(c.method, c.classPath));
        EXPECT_FALSE(mainEnv()->ExceptionCheck());
        HostBridge::jniCommonVoidCall("noSuchMethod", c.classPath);
        EXPECT_FALSE(mainEnv()->ExceptionCheck());
    }
    // Bool and int lookups use their own signatures: the right pairings still answer.
    EXPECT_FALSE(HostBridge::jniCommonBoolCall("getRegionNum", "com/talvo/utils/AndroidUtils"));
    EXPECT_EQ(HostBridge::jniCommonIntCall("isNetworkEnabled", "com/talvo/utils/AdrUtils"), 0);
    EXPECT_EQ(AndroidUtils::getRegionNum(), 2);
    EXPECT_TRUE(IOSAdrHelper::isNetworkEnabled());
}

TEST_F(HostBridgeJvm, ThreadsNotYetAttachedAreAttachedAndAnswer) {
    setStaticInt("com/talvo/utils/AndroidUtils", "region", 1);
    // Each round uses a new thread, so the second also shows that the end of the first left the VM
    // usable.
    for (int round = 0; round < 2; ++round) {
        int answered = -1;
        std::thread worker([&] { answered = AndroidUtils::getRegionNum(); });
        // The result is written by the worker without a lock; joining makes it readable here.
        worker.join();
        EXPECT_EQ(answered, 1);
    }
}

TEST_F(HostBridgeJvm, RewardCallbackFromJavaPostsTheCodeAndNotifiesTheRunningSceneAtTheNextStep) {
    auto scene = std::make_shared<CountingScene>();
    engine::Director::shared().runWithScene(scene);
    // Lets the scene finish entering first, so its own notification is already in the count taken
    // next.
    engine::Director::shared().step(1.0 / 60.0);
    const int before = scene->enterFinished;

    auto& store = engine::Store::shared();
    // This stored value selects the reward: the callback is expected to put the same code under
    // ON_ENTER_CODE.
    store.setInt(keys::ON_ENTER_CODE_VIDEO_CALL, keys::CODE_VIDEO_REWARD_MAIN);
    // Serves as a marker: as long as the count stands still, the reward has not been written.
    const uint64_t flushes = store.flushCount();
    JNIEnv* env = mainEnv();
    jclass vira = hostClass("com/talvo/utils/ViRaUtils");
    // Enters Java and comes back through the registered native function, the path a real reward
    // takes.
    env->CallStaticVoidMethod(vira, env->GetStaticMethodID(vira, "giveVideoReward", "()V"));
    ASSERT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(store.flushCount(), flushes) << "the reward waits for the engine's next step";
    EXPECT_EQ(scene->enterFinished, before);
    engine::Director::shared().step(1.0 / 60.0);

    EXPECT_GT(store.flushCount(), flushes);
    // Writing goes on apart from the step, so the files are complete only after this wait.
    store.waitForWrites();
    // A second store on the same folder reads from disk, which proves that the code was saved and
    // not merely held in memory. The default of -1 would show a missing key.
    engine::Store onDisk;
    onDisk.open(dataDir);
    EXPECT_EQ(onDisk.getInt(keys::ON_ENTER_CODE, -1), keys::CODE_VIDEO_REWARD_MAIN);
    EXPECT_EQ(scene->enterFinished, before + 1);
    EXPECT_NE(std::find(logLines.begin(), logLines.end(), "获得奖励！"), logLines.end());
}

}  // namespace
