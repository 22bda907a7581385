// Layers and scenes: a layer fills the visible area; a scene is the root the director runs.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine {

class Layer;
class Scene;
using LayerPtr = std::shared_ptr<Layer>;
using ScenePtr = std::shared_ptr<Scene>;

class Layer : public Node {
public:
    Layer();  // content size = the director's visible size
    static LayerPtr create();
    const char* kind() const override { return "layer"; }
    // Takes the new visible size.
    void onFrameSizeChanged() override;
};

class Scene : public Node {
public:
    Scene();  // content size = the director's visible size
    static ScenePtr create();
    const char* kind() const override { return "scene"; }
    // Takes the new visible size.
    void onFrameSizeChanged() override;
    // Pictures the scene shows only now and then (its effects): a renderer decodes them before
    // the scene is first shown and keeps them while it is on the stack, so that no frame waits
    // to decode them.
    void keepPictures(std::vector<std::string> names) { keptPictures_ = std::move(names); }
    const std::vector<std::string>& keptPictures() const { return keptPictures_; }

private:
    std::vector<std::string> keptPictures_;
};

}  // namespace engine
