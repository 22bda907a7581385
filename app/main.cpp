// The game program: parses the command line, starts the backend and the desktop host, runs the game
// in a window or headless (optionally from a script) and writes a final screenshot.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApplication.h"
#include "app/ScriptRunner.h"
#include "engine/backend/Backend.h"
#include "engine/backend/HeadlessLoop.h"
#include "engine/backend/MainLoop.h"
#include "engine/backend/Window.h"
#include "engine/core/Director.h"
#include "engine/core/FolderLock.h"
#include "engine/core/Http.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"
#include "engine/core/Store.h"
#include "platform/DesktopHost.h"
#include "platform/HostBridge.h"
#include "platform/VideoReward.h"

namespace {

// Without a script, a headless run shows the splash and the menu for this long, then ends.
constexpr double kHeadlessUnscriptedSeconds = 5.0;

// SIGTERM or SIGINT ends a headless run as the end of its script would, so the last move is stored.
// (A window gets the same from SDL, which turns both into a quit event.)
volatile std::sig_atomic_t g_stopSignal = 0;

void onStopSignal(int signal) { g_stopSignal = signal; }

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT}) {
        struct sigaction old {};
        // Left ignored by whoever started the game (nohup, a background job): kept so.
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

// The virtual clock runs far faster than a network answers; a scripted headless run holds it while a
// request is under way (the client's own timeout bounds the wait), so a script sees the answer at
// the same virtual moment on every machine.
void waitForNetwork() {
    auto& http = engine::HttpClient::shared();
    for (int i = 0; i < 60000 && http.pending() > 0 && !g_stopSignal; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void runHeadless(ScriptRunner* script) {
    engine::HeadlessLoop loop;
    auto& director = engine::Director::shared();
    if (!script) {
        loop.runFor(kHeadlessUnscriptedSeconds);
        return;
    }
    double dt = 0;
    while (!g_stopSignal && !director.quitRequested() && script->update(dt)) {
        waitForNetwork();
        loop.runFrames(1);
        dt = engine::HeadlessLoop::kFrame;
    }
}

// Runs the script once per frame in a window, with the time the director has stepped since.
void driveScriptEachFrame(ScriptRunner* script) {
    auto last = std::make_shared<double>(engine::Director::shared().elapsed());
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [script, last, tick] {
        auto& director = engine::Director::shared();
        double now = director.elapsed();
        bool more = script->update(now - *last);
        *last = now;
        if (more) {
            director.post(*tick);
        } else {
            director.requestQuit();
            *tick = nullptr;  // breaks the self-reference
        }
    };
    engine::Director::shared().post(*tick);
}

// One copy of the game per data folder, held until the process ends; the store's last writes reach
// the disk before the folder is let go, whichever way main ends.
class DataFolder {
public:
    ~DataFolder() { engine::Store::shared().waitForWrites(); }

    // False when another copy of the game holds the folder.
    bool take(const std::string& dataDir) {
        switch (lock_.acquire(dataDir)) {
            case engine::FolderLock::Result::Held:
                return true;
            case engine::FolderLock::Result::Busy:
                std::fprintf(stderr,
                             "lantilo: the game is already running with the data folder %s\n",
                             dataDir.c_str());
                return false;
            case engine::FolderLock::Result::Unavailable:
                engine::logWarning("cannot lock the data folder %s (%s); another copy of the game "
                                   "could use it too",
                                   dataDir.c_str(), lock_.error().c_str());
                return true;
        }
        return true;
    }

private:
    engine::FolderLock lock_;
};

// The window's loop; LANTILO_FRAME_LOG names a file that gets one line of timings per frame, and
// LANTILO_CHECK_DRAWING=1 compares every frame drawn with the whole frame drawn again.
void runWindow() {
    engine::Window& window = *engine::Backend::window();
    const char* check = std::getenv("LANTILO_CHECK_DRAWING");
    window.setCheckDrawing(check && *check && std::string(check) != "0");
    engine::MainLoop loop(window);
    const char* logPath = std::getenv("LANTILO_FRAME_LOG");
    std::FILE* frameLog = logPath && *logPath ? std::fopen(logPath, "w") : nullptr;
    if (logPath && *logPath && !frameLog) {
        engine::logWarning("frame log: cannot write \"%s\"", logPath);
    }
    loop.setFrameLog(frameLog);
    loop.run();
    if (frameLog) std::fclose(frameLog);
}

bool writeScreenshot(const std::string& file) {
    auto* renderer = engine::Director::shared().renderer();
    if (!renderer) return false;
    renderer->drawFrame();
    return renderer->saveScreenshot(file);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl = CommandLine::parse(args);
    switch (cl.action) {
        case CommandLine::Action::Help:
            std::fputs(CommandLine::usage().c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::printf("lantilo %s\n", LANTILO_VERSION);
            return 0;
        case CommandLine::Action::Error:
            std::fprintf(stderr, "lantilo: %s\n", cl.error.c_str());
            return 2;
        case CommandLine::Action::Run:
            break;
    }
    AppOptions& options = cl.options;
    engine::setLogLevel(options.logLevel);
    if (options.resDir.empty()) options.resDir = CommandLine::defaultResDir(argv[0]);
    options.doubleDensityRoot = CommandLine::doubleDensityRoot(argv[0], options.resDir);

    std::unique_ptr<ScriptRunner> script;
    if (options.scripted()) {
        script = std::make_unique<ScriptRunner>();
        std::string error;
        if (!script->loadFile(options.scriptFile, error)) {
            std::fprintf(stderr, "lantilo: %s\n", error.c_str());
            return 2;
        }
        script->setRewardHandler(&VideoReward::deliver);
    }

    // A write beyond the file size limit (ulimit -f) then fails like one on a full disk, and is
    // reported as one, instead of the signal ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    DataFolder dataFolder;
    if (!dataFolder.take(options.dataDir)) return 1;
    if (options.headless) catchStopSignals();

    HostBridge::setHost(std::make_shared<DesktopHost>(
        DesktopHost::Settings{options.region, options.timeUrl, options.scripted()}));

    engine::Size frame{static_cast<float>(options.width), static_cast<float>(options.height)};
    // The splash is decoded while SDL and the window start, so the first frame need not wait.
    if (!options.headless)
        engine::Backend::decodeAhead(options.resDir + '/' + "loading.png", frame);
    bool started = options.headless
                       ? engine::Backend::startHeadless(frame)
                       : engine::Backend::startWindow("Lantilo", frame, options.renderer);
    if (!started) {
        std::fprintf(stderr, "lantilo: cannot open a window (%s); to play without one run "
                             "'lantilo --headless --script FILE' (see --help)\n",
                     engine::Backend::error().c_str());
        return 1;
    }

    int status = 0;
    {
        GameApplication app(options);
        app.checkAssetsBesideTheSplash(!options.headless);
        app.initGLContextAttrs();
        if (!app.applicationDidFinishLaunching()) {
            engine::Backend::shutdown();
            return 1;
        }
        if (options.headless) {
            runHeadless(script.get());
        } else {
            // A scripted run in a window: the same scenario, watched at real speed.
            if (script) driveScriptEachFrame(script.get());
            runWindow();
        }
        if (app.assetsFailed()) status = 1;
        if (script && script->failed()) {
            std::fprintf(stderr, "lantilo: %s\n", script->error().c_str());
            status = 2;
        }
        if (!options.screenshotFile.empty() && !writeScreenshot(options.screenshotFile)) {
            std::fprintf(stderr, "lantilo: cannot write screenshot %s\n", options.screenshotFile.c_str());
            status = status ? status : 1;
        }
        engine::Director::shared().reset();
    }
    engine::Backend::shutdown();
    return g_stopSignal ? 128 + g_stopSignal : status;  // as a shell reports a signal
}
