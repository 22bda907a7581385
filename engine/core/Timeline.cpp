// Keyframe timelines: interpolating tracks over a layout's named nodes, played once or looped.
#include "engine/core/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

namespace engine {

namespace {

// Plays keyed tracks on a tree of nodes. The constructor sorts the keys and resolves each track's
// names into a TrackPlay, start() looks up the nodes, and play() sets the clock; these two may
// come in either order, and the later one shows the starting frame. From then on step() advances
// time_, kept in seconds, and apply() receives it as a frame number and sets each track's value on
// its node. tracks_, trackPlay_ and trackNodes_ are matched by index.
constexpr double kTimeEpsilon = 1e-9;
// Frame numbers computed from a summed clock land a hair off whole frames; this snaps them.
constexpr double kFrameEpsilon = 1e-6;

// 11.9999999 becomes 12, while 11.5 stays. Without this, a key at frame 12 would be missed by a
// hair and currentFrame() would floor to 11.
double snapped(double frame) {
    const double whole = std::round(frame);
    return std::abs(frame - whole) < kFrameEpsilon ? whole : frame;
}
// The wait, in seconds, reported by a timeline that is not playing or is done.
constexpr double kNothingPending = 1e9;

using Property = Timeline::Property;
using Ease = Timeline::Ease;

Property propertyOf(const std::string& name) {
    static const std::pair<const char*, Property> kNames[] = {
        {"position", Property::Position}, {"scale", Property::Scale},
        {"rotation", Property::Rotation}, {"opacity", Property::Opacity},
        {"visible", Property::Visible},   {"picture", Property::Picture}};
    for (const auto& [text, property] : kNames)
        if (name == text) return property;
    // applyTrack() does nothing for such a track.
    return Property::Unknown;
}

Ease easeOf(const std::string& name) {
    if (name == "quarticIn") return Ease::QuarticIn;
    if (name == "quarticOut") return Ease::QuarticOut;
    if (name == "step") return Ease::Step;
    return Ease::Linear;
}

float easeProgress(Ease ease, float t) {
    if (ease == Ease::QuarticIn) return ease::quarticIn(t);
    if (ease == Ease::QuarticOut) return ease::quarticOut(t);
    return t;
}

bool alwaysSteps(Property property) {
    return property == Property::Visible || property == Property::Picture;
}

// The keys must be sorted already, since eases are paired with them by index. The first key's ease
// is never used, so a track with one key or none counts as switching only.
Timeline::TrackPlay trackPlayOf(const TimelineTrack& track) {
    const Property property = propertyOf(track.property);
    Timeline::TrackPlay p{property, {}, alwaysSteps(property)};
    for (const TimelineKey& key : track.keys) p.eases.push_back(easeOf(key.ease));
    // The value only jumps at its key frames when every key after the first is stepped into.
    if (!p.switchesOnly)
        p.switchesOnly =
            std::all_of(p.eases.begin() + std::min<ptrdiff_t>(1, ptrdiff_t(p.eases.size())),
                        p.eases.end(), [](Ease e) { return e == Ease::Step; });
    return p;
}

// The key holding the value at `frame` (the last key at or before it; the first key before it).
size_t keyAtOrBefore(const std::vector<TimelineKey>& keys, double frame) {
    // The keys must not be empty. Among keys at the same frame the last one wins: with frames 0,
    // 10, 10, 20, frame 10 gives index 2.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].frame <= frame) ++i;
    return i;
}

float valueAt(const TimelineTrack& track, const Timeline::TrackPlay& play, double frame,
              size_t component) {
    const auto& keys = track.keys;
    const size_t i = keyAtOrBefore(keys, frame);
    const auto& a = keys[i];
    auto get = [component](const TimelineKey& k) {
        // A component the key does not give reads as 0, so a scale key with one value sets the
        // second scale to 0.
        return component < k.value.size() ? k.value[component] : 0.f;
    };
    // Holds the first value before the first key and the last value after the last. Past this line
    // the frame lies strictly between two keys, so the division below cannot be by zero.
    if (frame <= a.frame || i + 1 >= keys.size()) return get(a);
    const auto& b = keys[i + 1];
    // The ease belongs to the key being approached, not the one being left.
    const Ease ease = play.eases[i + 1];
    if (ease == Ease::Step || alwaysSteps(play.property)) return get(a);
    // Between a key of 0 at frame 10 and one of 100 at frame 20, frame 15 gives t = 0.5, and a
    // linear ease gives 50.
    const float t = static_cast<float>((frame - a.frame) / (b.frame - a.frame));
    return get(a) + (get(b) - get(a)) * easeProgress(ease, t);
}

void applyTrack(const TimelineTrack& track, const Timeline::TrackPlay& play, Node& node,
                double frame) {
    if (track.keys.empty()) return;
    const auto value = [&](size_t component) { return valueAt(track, play, frame, component); };
    switch (play.property) {
        case Property::Position:
            node.setPosition(value(0), value(1));
            break;
        case Property::Scale:
            node.setScale(value(0), value(1));
            break;
        case Property::Rotation:
            node.setRotation(value(0));
            break;
        case Property::Opacity:
            // Clamped before narrowing, as 256 would otherwise wrap round to 0.
            node.setOpacity(static_cast<uint8_t>(std::clamp(std::lround(value(0)), 0L, 255L)));
            break;
        case Property::Visible:
            node.setVisible(value(0) >= 0.5f);
            break;
        case Property::Picture: {
            auto* sprite = dynamic_cast<Sprite*>(&node);
            const auto& key = track.keys[keyAtOrBefore(track.keys, frame)];
            // Runs at every applied frame, so the file is set only when it differs.
            if (sprite && sprite->getFile() != key.picture) sprite->setFile(key.picture);
            break;
        }
        case Property::Unknown:
            break;
    }
}

}  // namespace

Timeline::Timeline(float fps, int duration, int loopStart, std::vector<TimelineTrack> tracks)
    : fps_(fps > 0.f ? fps : 60.f),
      duration_(std::max(0, duration)),
      loopStart_(std::clamp(loopStart, 0, std::max(0, duration))),
      tracks_(std::move(tracks)) {
    for (auto& t : tracks_) {
        // A stable sort keeps keys of equal frame in their given order, which decides the one that
        // wins there.
        std::stable_sort(t.keys.begin(), t.keys.end(),
                         [](const TimelineKey& a, const TimelineKey& b) { return a.frame < b.frame; });
        trackPlay_.push_back(trackPlayOf(t));
    }
}

void Timeline::play(int startFrame, bool loop) {
    time_ = std::clamp(startFrame, 0, duration_) / static_cast<double>(fps_);
    loop_ = loop;
    playing_ = true;
    done_ = false;
    if (target_) apply(time_ * fps_);
}

int Timeline::currentFrame() const {
    return static_cast<int>(std::floor(snapped(time_ * fps_)));
}

void Timeline::start(Node* target) {
    Action::start(target);
    trackNodes_.clear();
    for (const auto& t : tracks_) {
        NodePtr node;
        if (t.node.empty()) {
            node = target->weak_from_this().lock();
        } else {
            node = target->findChild(t.node);
        }
        // Stored even when no node was found, to keep the indexes in line with tracks_; apply()
        // skips the empty entry.
        trackNodes_.push_back(node);
    }
    if (playing_) apply(time_ * fps_);
}

double Timeline::step(double dt) {
    // A negative result means still running; zero or more is the part of dt left unused.
    if (!playing_ || done_ || stopped_) return done_ ? dt : -1.0;
    time_ += dt;
    const double end = duration_ / static_cast<double>(fps_);
    if (!loop_) {
        if (time_ < end - kTimeEpsilon) {
            apply(time_ * fps_);
            return -1.0;
        }
        // With the end at 1.0 s, a step of 0.25 from 0.9 leaves 0.15.
        const double left = std::max(0.0, time_ - end);
        time_ = end;
        apply(duration_);
        // Set before the call-back, so that a play() made inside it is not overwritten.
        playing_ = false;
        done_ = true;
        auto keep = shared_from_this();  // the call-back may drop the node that owns this timeline
        if (auto fn = lastFrame_) fn();
        return stopped_ ? -1.0 : left;
    }
    const double loopStartTime = loopStart_ / static_cast<double>(fps_);
    auto keep = shared_from_this();
    // A long step can pass the end several times, with one call-back for each. At 60 fps, with
    // duration 60 and loop start 30, a step from 0.9 s to 1.7 wraps to 1.2, then to 0.7, which
    // shows frame 42.
    while (time_ >= end - kTimeEpsilon) {
        apply(duration_);
        if (auto fn = lastFrame_) fn();
        // The call-back may have stopped the timeline; no node is touched after that.
        if (stopped_ || !playing_) return -1.0;
        const double over = std::max(0.0, time_ - end);
        // A loop of no length passes the last frame once a step rather than forever.
        time_ = loopStartTime + (end > loopStartTime ? over : 0.0);
        if (end <= loopStartTime) break;
    }
    apply(time_ * fps_);
    return -1.0;
}

double Timeline::timeToNextEvent() const {
    if (!playing_ || done_) return kNothingPending;
    return std::max(0.0, duration_ / static_cast<double>(fps_) - time_);
}

double Timeline::timeToNextChange() const {
    if (!playing_ || done_) return kNothingPending;
    double best = timeToNextEvent();
    for (size_t i = 0; i < tracks_.size(); ++i) {
        // An interpolating track can change at any moment.
        if (!trackPlay_[i].switchesOnly) return 0.0;
        for (const auto& key : tracks_[i].keys) {
            const double at = key.frame / static_cast<double>(fps_) - time_;
            // Keys are sorted, so the first one still ahead is the track's nearest.
            if (at > kTimeEpsilon) {
                best = std::min(best, at);
                break;
            }
        }
    }
    return best;
}

void Timeline::apply(double frame) {
    frame = snapped(frame);
    for (size_t i = 0; i < tracks_.size() && i < trackNodes_.size(); ++i) {
        // Nodes are held weakly; one that has been destroyed is skipped.
        if (auto node = trackNodes_[i].lock()) applyTrack(tracks_[i], trackPlay_[i], *node, frame);
    }
}

}  // namespace engine
