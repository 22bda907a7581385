// The game library's native entry points for a Java host: JNI_OnLoad and the static native methods
// of com.talvo.game.LantiloNative that start, step, touch, pause, resume and stop the game headless.
//
// Threads: the thread that calls start is the engine's thread until stop. step and stop drive the
// engine and are refused, with a log line, on any other thread. touch may come from any thread:
// it is posted to the engine's thread and dispatched at the start of its next step. pause and
// resume may come from any thread: they leave a request that the engine's next step carries out
// (the last one wins), since a paused director runs no posted work that could wake it.
#if __has_include(<jni.h>)
#include <jni.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/AppOptions.h"
#include "app/GameApplication.h"
#include "engine/backend/Backend.h"
#include "engine/core/Director.h"
#include "engine/core/FolderLock.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "platform/HostBridge.h"
#include "platform/JavaText.h"
#include "platform/JniHost.h"

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;
constexpr int MAX_VIEW_PIXELS = 8192;
enum TouchPhase { TOUCH_BEGAN = 0, TOUCH_MOVED = 1, TOUCH_ENDED = 2 };
enum class Lifecycle { Unchanged, Background, Foreground };

// The thread that started the running game; no id while none runs.
std::atomic<std::thread::id> engineThread;
// Each start takes the next number, so a touch posted for one run never reaches the next.
std::atomic<uint64_t> runNumber{0};
// A pause or resume not yet carried out by the engine's thread.
std::atomic<Lifecycle> lifecycleRequest{Lifecycle::Unchanged};

// Used on the engine's thread only.
std::unique_ptr<GameApplication>& runningGame() {
    static std::unique_ptr<GameApplication> game;
    return game;
}

// The data folder of the running game, held from start to stop.
engine::FolderLock& dataFolderLock() {
    static engine::FolderLock lock;
    return lock;
}

bool isGameRunning() { return engineThread.load() != std::thread::id(); }

// True on the engine's thread. On another thread while a game runs: false with a log line.
bool onEngineThread(const char* what) {
    const std::thread::id owner = engineThread.load();
    if (owner == std::this_thread::get_id()) return true;
    if (owner != std::thread::id())
        engine::logWarning("native %s: refused on a thread other than the one that started the game",
                           what);
    return false;
}

// A Java string as real UTF-8; nothing for a string no file name can hold (a lone surrogate or a
// NUL character), and "" for null.
std::optional<std::string> javaText(JNIEnv* env, jstring text) {
    if (!text) return std::string();
    const jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    auto utf8 = JavaText::toUtf8(units);
    if (!utf8 || utf8->find('\0') != std::string::npos) return std::nullopt;
    return utf8;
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
    runningGame().reset();
    engine::Director::shared().reset();
    engine::Backend::shutdown();
    engine::Store::shared().waitForWrites();
    dataFolderLock().release();
    HostBridge::setHost(nullptr);
    lifecycleRequest = Lifecycle::Unchanged;
    engineThread = std::thread::id();
}

bool launch(const AppOptions& options) {
    if (dataFolderLock().acquire(options.dataDir) == engine::FolderLock::Result::Busy) {
        engine::logError("native start: the game is already running with the data folder %s",
                         options.dataDir.c_str());
        return false;
    }
    HostBridge::setHost(std::make_shared<JniHost>(JniHost::savedJavaVM(), options.timeUrl));
    if (!engine::Backend::startHeadless(
            {static_cast<float>(options.width), static_cast<float>(options.height)})) {
        engine::logError("native start: %s", engine::Backend::error().c_str());
        return false;
    }
    runningGame() = std::make_unique<GameApplication>(options);
    return runningGame()->applicationDidFinishLaunching();
}

bool startGame(const AppOptions& options) {
    if (options.dataDir.empty() || options.width <= 0 || options.height <= 0 ||
        options.width > MAX_VIEW_PIXELS || options.height > MAX_VIEW_PIXELS) {
        engine::logError("native start: needs a data folder and a view size of 1 to %d pixels",
                         MAX_VIEW_PIXELS);
        return false;
    }
    std::thread::id none;
    if (!engineThread.compare_exchange_strong(none, std::this_thread::get_id())) {
        engine::logWarning("native start: the game is already running");
        return false;
    }
    ++runNumber;
    lifecycleRequest = Lifecycle::Unchanged;
    bool started = false;
    try {
        started = launch(options);
    } catch (...) {
        stopGame();
        throw;
    }
    if (!started) stopGame();
    return started;
}

void carryOutLifecycleRequest() {
    auto& director = engine::Director::shared();
    switch (lifecycleRequest.exchange(Lifecycle::Unchanged)) {
        case Lifecycle::Background: director.enterBackground(); break;
        case Lifecycle::Foreground: director.enterForeground(); break;
        case Lifecycle::Unchanged: break;
    }
}

void dispatchTouch(int phase, float x, float y) {
    auto& director = engine::Director::shared();
    const engine::Vec2 point = director.frameToDesign(x, y);
    if (phase == TOUCH_BEGAN) director.touchBegan(0, point);
    else if (phase == TOUCH_MOVED) director.touchMoved(0, point);
    else if (phase == TOUCH_ENDED) director.touchEnded(0, point);
}

void requestLifecycle(Lifecycle wanted) {
    if (isGameRunning()) lifecycleRequest = wanted;
}

}  // namespace

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHost::saveJavaVM(vm);
    return JNI_VERSION_1_6;
}

// `timeServiceUrl`: the base address of the time service (http or https); null or empty when the
// host has none, and then the daily bonus never shows.
extern "C" JNIEXPORT jboolean JNICALL Java_com_talvo_game_LantiloNative_start(
    JNIEnv* env, jclass, jstring dataDir, jstring resDir, jint width, jint height,
    jstring timeServiceUrl) {
    const bool started = guarded("start", [&] {
        const auto data = javaText(env, dataDir);
        const auto res = javaText(env, resDir);
        const auto timeUrl = javaText(env, timeServiceUrl);
        if (!data || !res || !timeUrl) {
            engine::logError("native start: a folder or the time service address is not valid text");
            return false;
        }
        AppOptions options;
        options.headless = true;
        options.dataDir = *data;
        options.resDir = *res;
        options.width = width;
        options.height = height;
        options.timeUrl = *timeUrl;
        return startGame(options);
    });
    return started ? JNI_TRUE : JNI_FALSE;
}

// Runs `frames` frames of exactly 1/60 s each, after a pause or resume asked for since the last.
extern "C" JNIEXPORT void JNICALL Java_com_talvo_game_LantiloNative_step(JNIEnv*, jclass,
                                                                           jint frames) {
    guarded("step", [&] {
        if (!onEngineThread("step")) return false;
        carryOutLifecycleRequest();
        for (jint i = 0; i < frames; ++i) engine::Director::shared().step(FRAME_SECONDS);
        return true;
    });
}

// A touch in view pixels, origin top-left as the host's view reports it; phase 0 began, 1 moved,
// 2 ended. Dispatched on the engine's thread at the start of its next step.
extern "C" JNIEXPORT void JNICALL Java_com_talvo_game_LantiloNative_touch(JNIEnv*, jclass,
                                                                            jint phase, jfloat x,
                                                                            jfloat y) {
    guarded("touch", [&] {
        if (!isGameRunning()) return false;
        engine::Director::shared().post([run = runNumber.load(), phase, x, y] {
            if (run == runNumber.load()) dispatchTouch(phase, x, y);
        });
        return true;
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_talvo_game_LantiloNative_stop(JNIEnv*, jclass) {
    guarded("stop", [] {
        if (!onEngineThread("stop")) return false;
        stopGame();
        return true;
    });
}

// The host's activity went to the background / came back: the frame loop stops and starts again.
extern "C" JNIEXPORT void JNICALL Java_com_talvo_game_LantiloNative_pause(JNIEnv*, jclass) {
    guarded("pause", [] {
        requestLifecycle(Lifecycle::Background);
        return true;
    });
}

extern "C" JNIEXPORT void JNICALL Java_com_talvo_game_LantiloNative_resume(JNIEnv*, jclass) {
    guarded("resume", [] {
        requestLifecycle(Lifecycle::Foreground);
        return true;
    });
}

#endif
