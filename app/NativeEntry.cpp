// The game library's native entry points for a Java host: JNI_OnLoad and the static native methods
// of com.talvo.game.LantiloNative that start, step, touch and stop the game headless.
#if __has_include(<jni.h>)
#include <jni.h>

#include <exception>
#include <memory>
#include <string>

#include "app/AppOptions.h"
#include "app/GameApplication.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/FolderLock.h"
#include "engine/core/Log.h"
#include "platform/HostBridge.h"
#include "platform/JniHost.h"
#include "platform/NetTime.h"

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;
constexpr int MAX_VIEW_PIXELS = 8192;
enum TouchPhase { TOUCH_BEGAN = 0, TOUCH_MOVED = 1, TOUCH_ENDED = 2 };

std::unique_ptr<GameApplication>& runningGame() {
    static std::unique_ptr<GameApplication> game;
    return game;
}

// The data folder of the running game, held from start to stop.
engine::FolderLock& dataFolderLock() {
    static engine::FolderLock lock;
    return lock;
}

std::string utf8(JNIEnv* env, jstring text) {
    if (!text) return "";
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) return "";
    std::string out = chars;
    env->ReleaseStringUTFChars(text, chars);
    return out;
}

// No C++ exception may cross into the Java VM: it is logged and the call reports failure.
template <typename Fn>
bool guarded(const char* what, Fn fn) {
    try {
        return fn();
    } catch (const std::exception& e) {
        engine::logError("native %s failed: %s", what, e.what());
    } catch (...) {
        engine::logError("native %s failed", what);
    }
    return false;
}

void stopGame() {
    if (!runningGame()) return;
    runningGame().reset();
    engine::Director::shared().reset();
    engine::Backend::shutdown();
    dataFolderLock().release();
}

bool startGame(const std::string& dataDir, const std::string& resDir, int width, int height) {
    if (runningGame()) {
        engine::logWarning("native start: the game is already running");
        return false;
    }
    if (dataDir.empty() || width <= 0 || height <= 0 || width > MAX_VIEW_PIXELS ||
        height > MAX_VIEW_PIXELS) {
        engine::logError("native start: needs a data folder and a view size of 1 to %d pixels",
                    MAX_VIEW_PIXELS);
        return false;
    }
    if (dataFolderLock().acquire(dataDir) == engine::FolderLock::Result::Busy) {
        engine::logError("native start: the game is already running with the data folder %s", dataDir.c_str());
        return false;
    }
    AppOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.resDir = resDir;
    options.width = width;
    options.height = height;
    options.timeUrl = NetTime::baseUrlSetting();

    HostBridge::setHost(std::make_shared<JniHost>(JniHost::savedJavaVM()));
    if (!engine::Backend::startHeadless(
            {static_cast<float>(width), static_cast<float>(height)})) {
        engine::logError("native start: %s", engine::Backend::error().c_str());
        dataFolderLock().release();
        return false;
    }
    runningGame() = std::make_unique<GameApplication>(options);
    if (!runningGame()->applicationDidFinishLaunching()) {
        stopGame();
        return false;
    }
    return true;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHost::saveJavaVM(vm);
    return JNI_VERSION_1_6;
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_talvo_game_LantiloNative_start(
    JNIEnv* env, jclass, jstring dataDir, jstring resDir, jint width, jint height) {
    const std::string data = utf8(env, dataDir);
    const std::string res = utf8(env, resDir);
    return guarded("start", [&] { return startGame(data, res, width, height); }) ? JNI_TRUE
                                                                                 : JNI_FALSE;
}

// Runs `frames` frames of exactly 1/60 s each.
extern "C" JNIEXPORT void JNICALL Java_com_talvo_game_LantiloNative_step(JNIEnv*, jclass,
                                                                           jint frames) {
    guarded("step", [&] {
        if (!runningGame()) return false;
        for (jint i = 0; i < frames; ++i) engine::Director::shared().step(FRAME_SECONDS);
        return true;
    });
}

// A touch in view pixels, origin top-left as the host's view reports it; phase 0 began, 1 moved,
// 2 ended.
extern "C" JNIEXPORT void JNICALL Java_com_talvo_game_LantiloNative_touch(JNIEnv*, jclass,
                                                                            jint phase, jfloat x,
                                                                            jfloat y) {
    guarded("touch", [&] {
        if (!runningGame()) return false;
        auto& director = engine::Director::shared();
        const engine::Vec2 point = director.frameToDesign(x, y);
        if (phase == TOUCH_BEGAN) director.touchBegan(0, point);
        else if (phase == TOUCH_MOVED) director.touchMoved(0, point);
        else if (phase == TOUCH_ENDED) director.touchEnded(0, point);
        return true;
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_talvo_game_LantiloNative_stop(JNIEnv*, jclass) {
    guarded("stop", [] {
        stopGame();
        HostBridge::setHost(nullptr);
        return true;
    });
}

#endif

// The host's activity went to the background / came back: the frame loop stops and starts again.
extern "C" JNIEXPORT void JNICALL Java_com_talvo_game_LantiloNative_pause(JNIEnv*, jclass) {
    guarded("pause", [] {
        if (!runningGame()) return false;
        engine::Director::shared().enterBackground();
        return true;
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_talvo_game_LantiloNative_resume(JNIEnv*, jclass) {
    guarded("resume", [] {
        if (!runningGame()) return false;
        engine::Director::shared().enterForeground();
        return true;
    });
}
