// Layers and scenes cover the director's visible area, from the start and after every resize.
#include "engine/core/Layer.h"

#include "engine/core/Director.h"

namespace engine {

Layer::Layer() { setContentSize(Director::shared().getVisibleSize()); }

LayerPtr Layer::create() { return std::make_shared<Layer>(); }

void Layer::onFrameSizeChanged() {
    setContentSize(Director::shared().getVisibleSize());
    Node::onFrameSizeChanged();
}

Scene::Scene() { setContentSize(Director::shared().getVisibleSize()); }

ScenePtr Scene::create() { return std::make_shared<Scene>(); }

void Scene::onFrameSizeChanged() {
    setContentSize(Director::shared().getVisibleSize());
    Node::onFrameSizeChanged();
}

}  // namespace engine
