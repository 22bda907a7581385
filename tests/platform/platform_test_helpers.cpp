// Shared fixtures of the platform tests.
#include "platform_test_helpers.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/Director.h"
#include "engine/core/Http.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "platform/DesktopHost.h"
#include "platform/HostBridge.h"

// Gives each platform test a fresh engine and clears it away afterwards. SetUp opens a store in a
// new temporary folder, captures the log and runs a scene for one frame; from then on the engine
// moves only when a test steps it. Each notification raises the scene's count before the hook
// runs, so the hook sees the new number.
void CountingScene::onEnterTransitionDidFinish() {
    engine::Scene::onEnterTransitionDidFinish();
    ++enterFinished;
    if (onNotified) onNotified();
}

void PlatformTest::SetUp() {
    char folder[] = "/tmp/lantilo-platform-test-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dataDir = folder;
    engine::Store::shared().open(dataDir);
    engine::Director::shared().reset();
    logLines.clear();
    // The sink points at this fixture, so TearDown has to remove it before the object dies.
    engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    engine::setLogLevel(engine::LogLevel::Debug);  // these tests read routine lines too
    scene = std::make_shared<CountingScene>();
    engine::Director::shared().runWithScene(scene);
    stepFrames(1);
}

void PlatformTest::TearDown() {
    engine::Director::shared().reset();
    engine::HttpClient::setShared(nullptr);
    HostBridge::setHost(nullptr);
    engine::setLogSink(nullptr);
    engine::setLogLevel(engine::LogLevel::Warning);
    // Detaches the store from the folder that the next line deletes.
    engine::Store::shared().resetInMemory();
    std::filesystem::remove_all(dataDir);
}

void PlatformTest::stepFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine::Director::shared().step(1.0 / 60.0);
}

void PlatformTest::useTimeService(const std::string& baseUrl) {
    // Replaces whatever host was installed; the region stays unset.
    HostBridge::setHost(std::make_shared<DesktopHost>(DesktopHost::Settings{std::nullopt, baseUrl, true}));
}

bool PlatformTest::logged(const std::string& line) const { return loggedCount(line) > 0; }

int PlatformTest::loggedCount(const std::string& line) const {
    // Counts lines equal to the whole text, so a fragment of a message does not match.
    return static_cast<int>(std::count(logLines.begin(), logLines.end(), line));
}
