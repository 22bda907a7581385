// The application object: configures the view, registers assets, preloads sounds, clears the
// hand-off code and shows the splash screen.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "app/AppOptions.h"

class GameApplication {
public:
    explicit GameApplication(AppOptions options);
    ~GameApplication();
    static GameApplication* instance();
    const AppOptions& options() const { return options_; }

    // The engine's calls, in order of use. applicationDidFinishLaunching expects the backend
    // (renderer, audio, HTTP) to be installed already; false when start-up cannot go on (a
    // missing asset, named in one log line).
    void initGLContextAttrs();
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void preloadMusic();

    // The asset check runs beside the splash instead of before it (a window's first frame then
    // waits for none of it); a problem found then is logged and ends the loop. Off by default: a
    // headless run checks first, as the phone library does.
    void checkAssetsBesideTheSplash(bool aside) { checkAside_ = aside; }
    // True once the check beside the splash has found a problem.
    bool assetsFailed() const { return *assetsFailed_; }

private:
    AppOptions options_;
    bool checkAside_ = false;
    std::shared_ptr<std::atomic<bool>> assetsFailed_ = std::make_shared<std::atomic<bool>>(false);
    std::thread checker_;
};
