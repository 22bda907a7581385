// Start-up: view, asset folder, asset check, sounds, hand-off code, first screen.
#include "app/GameApplication.h"

#include <string>

#include "app/AssetCheck.h"
#include "board/GameStore.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "screens/SceneGame.h"
#include "screens/SceneLoading.h"
#include "screens/SceneMain.h"
#include "screens/ScenePause.h"

namespace {

GameApplication* current = nullptr;

const char* const kMusic = "Music/bgMain.mp3";
const char* const kEffects[] = {"Music/btn.mp3",     "Music/clear.mp3",    "Music/fire1.mp3",
                                "Music/fire2.mp3",   "Music/fire3.mp3",    "Music/landing.mp3",
                                "Music/applause.mp3", "Music/applause1.mp3", "Music/cheers.mp3"};

}  // namespace

GameApplication::GameApplication(AppOptions options) : options_(std::move(options)) { current = this; }

GameApplication::~GameApplication() {
    if (checker_.joinable()) checker_.join();
    if (current == this) current = nullptr;
}

GameApplication* GameApplication::instance() { return current; }

void GameApplication::initGLContextAttrs() {
    // The backend's renderers draw 32-bit RGBA and need neither depth nor stencil: nothing to set.
}

bool GameApplication::applicationDidFinishLaunching() {
    auto& director = engine::Director::shared();
    director.setDesignResolution(750, 1334);
    director.setAnimationInterval(1.0 / 60.0);
    director.setLifecycleHandlers([this] { applicationDidEnterBackground(); },
                                  [this] { applicationWillEnterForeground(); });
    engine::Resources::shared().addSearchPath(options_.resDir);
    if (!options_.doubleDensityRoot.empty())
        engine::Resources::shared().addSearchPath(options_.doubleDensityRoot);
    if (options_.seed) engine::Random::seedStreams(*options_.seed);
    engine::Store::shared().open(options_.dataDir);
    if (checkAside_) {
        checker_ = std::thread([failed = assetsFailed_] {
            const std::string problem = AssetCheck::firstProblem();
            if (problem.empty()) return;
            engine::Director::shared().post([failed, problem] {
                engine::logError("asset check failed: %s", problem.c_str());
                *failed = true;
                engine::Director::shared().requestQuit();
            });
        });
    } else if (const std::string problem = AssetCheck::firstProblem(); !problem.empty()) {
        engine::logError("asset check failed: %s", problem.c_str());
        return false;
    }

    SceneMain::registerFactories();
    SceneGame::setPauseSceneFactory([] { return ScenePause::createScene(); });

    preloadMusic();
    GameStore::clearEnterCode();  // a code left by an earlier run is dropped

    director.runWithScene(SceneLoading::createScene());
    return true;
}

// The game writes nothing and touches no sound here: only the frame loop stops and starts. A phone
// may end an app in the background without a word, so the store's pending writes finish first.
void GameApplication::applicationDidEnterBackground() {
    engine::Director::shared().setPaused(true);
    engine::Store::shared().waitForWrites();
}

void GameApplication::applicationWillEnterForeground() { engine::Director::shared().setPaused(false); }

void GameApplication::preloadMusic() {
    auto& audio = engine::Audio::shared();
    audio.preloadMusic(kMusic);
    for (const char* effect : kEffects) audio.preloadEffect(effect);
    const bool on = GameStore::musicOn();
    audio.setMusicVolume(on ? 1.0f : 0.0f);
    audio.setEffectsVolume(on ? 1.0f : 0.0f);
}
