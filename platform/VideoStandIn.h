// The desktop's rewarded video: a full-screen panel over the running screen that counts down and
// then delivers the reward, or is skipped and earns nothing.
#pragma once

#include <memory>

#include "engine/core/Label.h"
#include "engine/core/Node.h"

class VideoStandIn : public engine::Node {
public:
    static constexpr int Z_ORDER = 100000;
    static constexpr int SECONDS = 5;
    static constexpr const char* NAME = "videoStandIn";
    static constexpr const char* SKIP_BUTTON_NAME = "btnSkipVideo";

    // Shows a stand-in over the running scene; null when no scene runs or one is already shown.
    static std::shared_ptr<VideoStandIn> showOverRunningScene();

    // Closes the stand-in without a reward.
    void skip();
    // Lays the panel out for the new frame.
    void onFrameSizeChanged() override;

private:
    void build();
    void layOut();
    void tick(int secondsLeft);
    void finish();
    engine::LabelPtr countdown_;
    engine::NodePtr backdrop_, title_, skipButton_, skipText_;
};
