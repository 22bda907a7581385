// The splash screen: "loading.png" centred, and the main menu one second after entering.
#include "screens/SceneLoading.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "screens/SceneMain.h"

SceneLoadingPtr SceneLoading::create() {
    auto layer = std::make_shared<SceneLoading>();
    layer->scene = engine::Scene::create();
    layer->scene->addChild(layer);
    layer->initLayer();
    return layer;
}

engine::ScenePtr SceneLoading::createScene() { return create()->scene; }

void SceneLoading::initLayer() {
    visibleSize = engine::Director::shared().getVisibleSize();
    auto picture = engine::Sprite::create("loading.png");
    picture->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(picture);
}

void SceneLoading::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    runAction(engine::act::sequence(
        {engine::act::wait(SPLASH_SECONDS), engine::act::call([this] { delayFunc(); })}));
}

void SceneLoading::onExit() {
    engine::Layer::onExit();
    scene.reset();
}

void SceneLoading::delayFunc() {
    if (!scene) return;  // already left (a repeated enter notification)
    engine::Director::shared().replaceScene(SceneMain::createScene(),
                                            engine::Transition::crossFade(FADE_SECONDS));
    // Leaving: a repeated enter notification must not open a second menu.
    scene.reset();
}
