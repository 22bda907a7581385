// Shared fixtures of the platform tests: a fresh engine with a scene that counts its "finished
// entering" notifications, a captured log, and a data folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Layer.h"

class CountingScene : public engine::Scene {
public:
    void onEnterTransitionDidFinish() override;
    int enterFinished = 0;
    // Runs at each notification, to look at the state the screen would find.
    std::function<void()> onNotified;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs frames of 1/60 s.
    void stepFrames(int frames);
    // A desktop host whose time service is at this base address (empty: none).
    void useTimeService(const std::string& baseUrl);
    bool logged(const std::string& line) const;
    int loggedCount(const std::string& line) const;

    std::string dataDir;
    std::shared_ptr<CountingScene> scene;
    std::vector<std::string> logLines;
};
