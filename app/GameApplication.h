// The application object: configures the view, registers assets, preloads sounds, clears the
// hand-off code and shows the splash screen.
#pragma once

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

private:
    AppOptions options_;
};
