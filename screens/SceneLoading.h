// The splash screen shown at launch: one picture, then a cross-fade to the main menu.
#pragma once

#include <memory>

#include "engine/core/Layer.h"

class SceneLoading;
using SceneLoadingPtr = std::shared_ptr<SceneLoading>;

class SceneLoading : public engine::Layer {
public:
    static constexpr float SPLASH_SECONDS = 1.0f;
    static constexpr float FADE_SECONDS = 0.5f;

    // Builds the layer and the scene that holds it; run `scene`.
    static SceneLoadingPtr create();
    // The scene of a new loading screen, ready to run.
    static engine::ScenePtr createScene();

    void initLayer();
    void onEnterTransitionDidFinish() override;
    // Lays the picture out for the new frame.
    void onFrameSizeChanged() override;
    // Drops the scene: the director, which is leaving it, holds the last reference.
    void onExit() override;
    // Replaces the running scene with a new main menu.
    void delayFunc();

    // Held until the screen leaves, so the layer dies with its scene instead of keeping it alive.
    engine::ScenePtr scene;
    engine::Size visibleSize;
    engine::NodePtr picture;

private:
    void layOut();
};
