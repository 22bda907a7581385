// Keyframe animation of a layout's node tree, run as an action on the layout's root node.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Actions.h"

namespace engine {

class Timeline;
using TimelinePtr = std::shared_ptr<Timeline>;

struct TimelineKey {
    int frame = 0;
    std::vector<float> value;  // position/scale: 2 values; rotation, opacity, visible: 1
    std::string picture;       // for "picture" tracks
    std::string ease = "linear";  // "linear", "quarticIn", "quarticOut", "step"
};

struct TimelineTrack {
    std::string node;      // name of the animated node in the layout ("" = the root)
    std::string property;  // "position", "scale", "rotation", "opacity", "visible", "picture"
    std::vector<TimelineKey> keys;  // sorted by frame
};

// Played with play(startFrame, loop). Once: it stops at its last frame, calls the last-frame
// call-back and is done. Looping: it wraps from the last frame back to the loop start frame, calls
// the call-back at every pass of the last frame, and never ends by itself.
class Timeline : public Action {
public:
    Timeline(float fps, int duration, int loopStart, std::vector<TimelineTrack> tracks);

    void play(int startFrame, bool loop);
    void setLastFrameCallFunc(std::function<void()> fn) { lastFrame_ = std::move(fn); }
    int currentFrame() const;
    int duration() const { return duration_; }
    float fps() const { return fps_; }
    bool isLooping() const { return loop_; }

    void start(Node* target) override;
    double step(double dt) override;
    bool isDone() const override { return done_; }
    double timeToNextEvent() const override;
    // A timeline whose tracks only switch (pictures, visibility, stepped keys) changes nothing
    // between its key frames.
    double timeToNextChange() const override;

    // How a track is played, read from its names once: what it animates and how each key is
    // eased into.
    enum class Property : uint8_t { Position, Scale, Rotation, Opacity, Visible, Picture, Unknown };
    enum class Ease : uint8_t { Linear, QuarticIn, QuarticOut, Step };
    struct TrackPlay {
        Property property;
        std::vector<Ease> eases;  // one for each key
        bool switchesOnly;        // its value only jumps at its key frames
    };

private:
    void apply(double frame);
    float fps_;
    int duration_;
    int loopStart_;
    std::vector<TimelineTrack> tracks_;
    std::vector<TrackPlay> trackPlay_;             // one for each track
    std::vector<std::weak_ptr<Node>> trackNodes_;  // resolved by start(), one per track
    std::function<void()> lastFrame_;
    double time_ = 0.0;  // seconds since frame 0 of the current pass
    bool loop_ = false;
    bool playing_ = false;
    bool done_ = false;
};

}  // namespace engine
