// Layers and scenes start out covering the director's visible area.
#include "engine/core/Layer.h"

#include "engine/core/Director.h"

namespace engine {

Layer::Layer() { setContentSize(Director::shared().getVisibleSize()); }

LayerPtr Layer::create() { return std::make_shared<Layer>(); }

Scene::Scene() { setContentSize(Director::shared().getVisibleSize()); }

ScenePtr Scene::create() { return std::make_shared<Scene>(); }

}  // namespace engine
