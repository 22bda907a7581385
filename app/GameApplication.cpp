// Start-up: view, asset folder, asset check, sounds, hand-off code, first screen.
#include "app/GameApplication.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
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

// Every file the asset manifest names must be present and readable; the first bad one is named.
bool checkAssets() {
    auto& res = engine::Resources::shared();
    auto manifest = res.readFile("manifest.json");
    if (!manifest) {
        engine::logError("asset check failed: manifest.json not found in the asset folder");
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(*manifest, nullptr, false);
    if (!j.is_object() || !j.contains("files") || !j["files"].is_array()) {
        engine::logError("asset check failed: manifest.json is damaged");
        return false;
    }
    for (const auto& entry : j["files"]) {
        std::string name = entry.is_object() ? entry.value("file", std::string()) : std::string();
        if (name.empty() || name == "icon.png") continue;
        std::string path = res.fullPath(name);
        std::error_code ec;
        if (path.empty()) {
            engine::logError("asset check failed: missing file %s", name.c_str());
            return false;
        }
        auto bytes = std::filesystem::file_size(path, ec);
        if (ec || (entry.contains("bytes") && entry["bytes"] != bytes)) {
            engine::logError("asset check failed: %s is damaged (wrong size)", name.c_str());
            return false;
        }
        std::string why;
        if (name.ends_with(".csb")) why = engine::Layout::validate(name);
        if (name.ends_with(".png") && res.imageSize(name) == engine::Size{}) why = "not a readable picture";
        if (!why.empty()) {
            engine::logError("asset check failed: %s: %s", name.c_str(), why.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

GameApplication::GameApplication(AppOptions options) : options_(std::move(options)) { current = this; }

GameApplication::~GameApplication() {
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
    if (options_.seed) engine::Random::shared().seed(*options_.seed);
    engine::Store::shared().open(options_.dataDir);
    if (!checkAssets()) return false;

    SceneGame::registerFactories();
    SceneMain::registerFactories();
    SceneGame::setPauseSceneFactory([] { return ScenePause::createScene(); });

    preloadMusic();
    auto& store = engine::Store::shared();
    store.setInt(keys::ON_ENTER_CODE, 0);
    store.flush();

    director.runWithScene(SceneLoading::createScene());
    return true;
}

// The game writes nothing and touches no sound here: only the frame loop stops and starts.
void GameApplication::applicationDidEnterBackground() { engine::Director::shared().setPaused(true); }

void GameApplication::applicationWillEnterForeground() { engine::Director::shared().setPaused(false); }

void GameApplication::preloadMusic() {
    auto& audio = engine::Audio::shared();
    audio.preloadMusic(kMusic);
    for (const char* effect : kEffects) audio.preloadEffect(effect);
    bool on = engine::Store::shared().getBool(keys::IS_MUSIC_ON, keys::IS_MUSIC_ON_DEFAULT);
    audio.setMusicVolume(on ? 1.0f : 0.0f);
    audio.setEffectsVolume(on ? 1.0f : 0.0f);
}
