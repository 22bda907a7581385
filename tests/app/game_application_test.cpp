// Start-up in process: view settings, asset folder, sound preloads and setting, the hand-off code
// of an earlier run, and the splash screen leading to the menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "engine/backend/Backend.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "platform/DesktopHost.h"
#include "platform/GameKeys.h"
#include "platform/HostBridge.h"
#include "screens/SceneLoading.h"
#include "screens/SceneMain.h"
#include "tests/app/app_run_helpers.h"

namespace {

// Launches GameApplication inside the test process on a headless backend and plays it by stepping
// the shared director, so game time passes without real waiting. Director, resources, store, audio
// and host are shared by the whole process: SetUp puts fresh ones in place, and TearDown destroys
// the application before it resets them. A test fills the store with storeEarlierRun if it needs a
// past, then calls launch, then step, and looks at the running scene with runningHolds.
class GameApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The static makes the backend start once per process; later tests reuse the result, so a
        // failed start fails each of them.
        static const bool started = engine::Backend::startHeadless({640.f, 960.f});
        ASSERT_TRUE(started) << engine::Backend::error();
        engine::Director::shared().reset();
        engine::Resources::shared().setSearchPaths({});
        // Kept in a member as well as handed to the engine, so a test can read the recorded events
        // and volumes afterwards.
        audio = std::make_shared<engine::RecordingAudio>();
        engine::Audio::setShared(audio);
        HostBridge::setHost(std::make_shared<DesktopHost>(DesktopHost::Settings{0, "", true}));
        options.headless = true;
        // The same folder storeEarlierRun writes to, which is how launch finds those values.
        options.dataDir = data.path();
        options.resDir = LANTILO_TEST_SOURCE_DIR "/../res";
    }
    void TearDown() override {
        // The application goes first, while the director, audio and host it was started with are
        // still in place.
        app.reset();
        engine::Director::shared().reset();
        engine::Audio::setShared(std::make_shared<engine::NullAudio>());
        HostBridge::setHost(nullptr);
        engine::Store::shared().resetInMemory();
    }
    // What an earlier run left in the store file.
    void storeEarlierRun(bool musicOn, int code) {
        auto& store = engine::Store::shared();
        store.open(data.path());
        store.setBool(keys::IS_MUSIC_ON, musicOn);
        store.setInt(keys::ON_ENTER_CODE, code);
        // Must come before the reset, which empties memory: the file is the only way these values
        // reach the launch.
        store.flush();
        store.resetInMemory();
    }
    bool launch() {
        app = std::make_unique<GameApplication>(options);
        return app->applicationDidFinishLaunching();
    }
    void step(double seconds) {
        // Adding 0.5 rounds to the nearest frame, since a product just under a whole number would
        // otherwise lose one: 1.6 s gives 96 frames, 0.5 s gives 30.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i)
            engine::Director::shared().step(1.0 / 60.0);
    }
    template <class T>
    static bool runningHolds() {
        // Looks at the direct children of the running scene only; a T nested deeper isn't found.
        // With no running scene the answer is false.
        auto scene = engine::Director::shared().getRunningScene();
        if (!scene) return false;
        for (const auto& child : scene->getChildren())
            if (std::dynamic_pointer_cast<T>(child)) return true;
        return false;
    }

    TempDir data;
    AppOptions options;
    std::shared_ptr<engine::RecordingAudio> audio;
    std::unique_ptr<GameApplication> app;
};

TEST_F(GameApplicationTest, LaunchSetsTheViewPreloadsEverySoundAndShowsTheSplash) {
    ASSERT_TRUE(launch());
    auto& director = engine::Director::shared();
    EXPECT_EQ(director.getDesignSize(), engine::Size(750.f, 1334.f));
    EXPECT_DOUBLE_EQ(director.getAnimationInterval(), 1.0 / 60.0);
    const auto& paths = engine::Resources::shared().searchPaths();
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), options.resDir) << "the asset folder comes after the default locations";

    std::vector<std::string> preloads;
    for (const auto& event : audio->events())
        if (event.what == "preloadMusic" || event.what == "preloadEffect")
            preloads.push_back(event.what + " " + event.file);
    const std::vector<std::string> expected = {
        "preloadMusic Music/bgMain.mp3",     "preloadEffect Music/btn.mp3",
        "preloadEffect Music/clear.mp3",     "preloadEffect Music/fire1.mp3",
        "preloadEffect Music/fire2.mp3",     "preloadEffect Music/fire3.mp3",
        "preloadEffect Music/landing.mp3",   "preloadEffect Music/applause.mp3",
        "preloadEffect Music/applause1.mp3", "preloadEffect Music/cheers.mp3"};
    // Vector equality checks order and count too, so a sound added to the preloads, dropped or
    // moved fails here until the list above is changed.
    EXPECT_EQ(preloads, expected);
    EXPECT_EQ(audio->musicVolume(), 1.f) << "first run: sound on";
    EXPECT_EQ(audio->effectsVolume(), 1.f);
    EXPECT_TRUE(runningHolds<SceneLoading>());

    step(1.6);
    EXPECT_TRUE(runningHolds<SceneMain>());
}

// Sound switched off and a code left pending by an earlier run: silent start, code dropped
// (stored as 0 before the first screen) and never acted on by the menu.
TEST_F(GameApplicationTest, EarlierRunSettingsAreAppliedAndItsPendingCodeIsDropped) {
    storeEarlierRun(false, keys::CODE_VIDEO_REWARD_MAIN);
    ASSERT_TRUE(launch());
    EXPECT_EQ(audio->musicVolume(), 0.f);
    EXPECT_EQ(audio->effectsVolume(), 0.f);
    // The store finishes its writes in the background; reading the file without this wait could
    // see an older state.
    engine::Store::shared().waitForWrites();
    const auto disk = readStore(data.path());
    // The default of -1 tells a missing key from a stored 0, so the code must really have been
    // written as 0.
    EXPECT_EQ(disk.value(keys::ON_ENTER_CODE, -1), 0);

    step(1.6);
    ASSERT_TRUE(runningHolds<SceneMain>());
    // Checked only once the menu is up, as that is the screen that could have acted on the code.
    EXPECT_FALSE(engine::Store::shared().has(keys::STAR_NUM)) << "no reward stars";
}

}  // namespace

TEST_F(GameApplicationTest, BackgroundStopsTheFrameLoopAndForegroundStartsIt) {
    ASSERT_TRUE(launch());
    auto& director = engine::Director::shared();
    step(0.5);
    // Counted before the game goes to the background, so the comparison below covers that call as
    // well as the idle steps.
    size_t writes = engine::Store::shared().flushCount();
    director.enterBackground();
    step(3.0);  // the splash would have given way to the menu long ago
    EXPECT_TRUE(runningHolds<SceneLoading>());
    // The 180 steps made in the background add nothing to the clock, which stays at the 30 frames
    // run before.
    EXPECT_DOUBLE_EQ(director.elapsed(), 0.5);
    EXPECT_EQ(engine::Store::shared().flushCount(), writes);
    director.enterForeground();
    // With the 0.5 s from before the pause this makes 2 s of running time, beyond the 1.6 s after
    // which the other tests expect the menu.
    step(1.5);
    EXPECT_TRUE(runningHolds<SceneMain>());
}
