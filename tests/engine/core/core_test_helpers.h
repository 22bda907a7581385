// Shared fixture for engine core tests: a fresh director with a running scene and fixed picture sizes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Resources.h"

namespace enginetest {

constexpr double kFrame = 1.0 / 60.0;

// Every picture is 70 x 88, whatever its name.
class FixedImageInfo : public engine::ImageInfo {
public:
    std::optional<engine::Size> imageSize(const std::string&) override {
        return engine::Size{70.f, 88.f};
    }
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Steps the director n frames of 1/60 s.
    void frames(int n);
    // Frames stepped so far.
    int frameCount() const;
    // Collects log lines while the test runs.
    const std::vector<std::string>& logs() const { return logs_; }

    engine::ScenePtr scene;

private:
    std::vector<std::string> logs_;
};

}  // namespace enginetest
