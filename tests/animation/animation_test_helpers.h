// Shared fixture of the board animation tests: a running scene on the virtual clock with recorded
// sound, a stand-in board manager and a grid of tile records with pictures.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animation/AnimationController.h"
#include "board/Mahjong.h"
#include "engine/core/Audio.h"
#include "engine/core/Layer.h"

namespace anim_test {

inline constexpr float kTileWidth = 70.f;
inline constexpr float kTileHeight = 88.f;
inline constexpr double kFrame = 1.0 / 60.0;
// Effect timelines of the fixture layouts (frames at 60 per second).
inline constexpr int kClearEffectFrames = 30;
inline constexpr int kFireworkFrames = 60;

// Where a cell's picture sits in the board manager's space.
engine::Vec2 cellPosition(int row, int col);

class AnimationFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the scene and the controller; the language code is read when the controller is made.
    void build(int language = 0, const std::string& languageStr = "EN");

    // Steps the virtual clock frame by frame until `seconds` have passed since `since` (default: the
    // current time); `each` runs after every frame.
    void advanceTo(double seconds, double since, const std::function<void()>& each = {});
    void advance(double seconds, const std::function<void()>& each = {});
    void stepFrames(int frames, const std::function<void()>& each = {});
    double now() const;

    // A record with its picture placed at its cell as a child of the board manager.
    MahjongPtr makeRecord(int row, int col, bool alive, bool visible, int kind = 0);
    // Fills every cell with a visible live tile where `alive` says so, else a hidden empty record.
    void fillGrid(const std::function<bool(int row, int col)>& alive);

    std::vector<engine::RecordingAudio::Play> playsOf(const std::string& file) const;
    std::vector<engine::RecordingAudio::Play> playsStartingWith(const std::string& prefix) const;

    float width() const;
    float height() const;

    std::shared_ptr<engine::RecordingAudio> audio;
    engine::ScenePtr scene;
    engine::LayerPtr layer;      // the game screen layer
    engine::NodePtr boardNode;   // stands in for the board manager
    std::shared_ptr<AnimationController> ctrl;
    MahjongBoard grid;
};

// Children of `parent` of the given kind ("label", "sprite", ...), in child order.
std::vector<engine::NodePtr> childrenOfKind(const engine::NodePtr& parent, const std::string& kind);
std::vector<engine::LabelPtr> labelsOf(const engine::NodePtr& parent);

}  // namespace anim_test
