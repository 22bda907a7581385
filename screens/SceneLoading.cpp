// The splash screen: "loading.png" centred, and the main menu one second after entering.
#include "screens/SceneLoading.h"

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "screens/SceneMain.h"
#include "screens/ScreenLayout.h"

SceneLoadingPtr SceneLoading::create() {
    auto layer = std::make_shared<SceneLoading>();
    layer->scene = engine::Scene::create();
    layer->scene->addChild(layer);
    layer->initLayer();
    return layer;
}

engine::ScenePtr SceneLoading::createScene() { return create()->scene; }

void SceneLoading::initLayer() {
    picture = engine::Sprite::create("loading.png");
    addChild(picture);
    layOut();
}

void SceneLoading::onFrameSizeChanged() {
    engine::Layer::onFrameSizeChanged();
    layOut();
}

// Centred in the visible area, and over the whole frame (the picture is wider than the design).
void SceneLoading::layOut() {
    visibleSize = engine::Director::shared().getVisibleSize();
    picture->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    screenlayout::coverFrame(*picture);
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
