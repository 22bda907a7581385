// Shared fixture for engine core tests.
#include "core_test_helpers.h"

#include "engine/core/Log.h"

namespace enginetest {

// Gives each test a reset director with a running scene, fixed picture sizes and captured log
// lines, then clears these process-wide objects so nothing reaches the next test.
void CoreTest::SetUp() {
    engine::Director::shared().reset();
    engine::Director::shared().setDesignResolution(750.f, 1334.f);
    engine::Director::shared().setFrameSize(640.f, 960.f);
    engine::Resources::shared().setImageInfo(std::make_shared<FixedImageInfo>());
    engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
    scene = engine::Scene::create();
    engine::Director::shared().runWithScene(scene);
}

void CoreTest::TearDown() {
    engine::Director::shared().reset();
    engine::Resources::shared().setImageInfo(nullptr);
    engine::Resources::shared().setTextMetrics(nullptr);
    engine::Resources::shared().setSearchPaths({});
    // The sink holds the fixture's `this`, so it must be gone before the fixture is destroyed.
    engine::setLogSink(nullptr);
}

void CoreTest::frames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::shared().step(kFrame);
}

int CoreTest::frameCount() const { return static_cast<int>(engine::Director::shared().frames()); }

}  // namespace enginetest
