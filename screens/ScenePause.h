// The pause and settings screen, pushed over the game or the menu: sound, tap mode, instructions,
// back, and home to a new main menu.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Button.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "screens/ButtonFocus.h"

class LayerTip;
class ScenePause;
using ScenePausePtr = std::shared_ptr<ScenePause>;

class ScenePause : public engine::Layer {
public:
    static constexpr float FADE_SECONDS = 0.3f;

    // Builds the layer and the scene that holds it; callers push `pauseScene`.
    static ScenePausePtr create();
    // The scene of a new pause screen, ready to push.
    static engine::ScenePtr createScene();

    void initLayer();
    void onEnterTransitionDidFinish() override;
    // Lays the screen and its instructions out for the new frame.
    void onFrameSizeChanged() override;
    // Keys: the focus on the screen's buttons or on the instructions; Escape closes the
    // instructions, else the screen.
    bool onKey(const engine::KeyEvent& key);
    // Drops the scene: the director, which is leaving it, holds the last reference.
    void onExit() override;

    void btnCloseCall();
    void btnHomeCall();
    void btnTipCall();
    void btnDouble1Call();
    void btnDouble2Call();
    void btnMusicOnCall();
    void btnMusicOffCall();
    void btnRateCall();

    // Held until the screen leaves, so the layer dies with its scene instead of keeping it alive.
    engine::ScenePtr pauseScene;
    engine::ButtonPtr btnMusicOn;
    engine::ButtonPtr btnMusicOff;
    engine::Size visibleSize;
    engine::NodePtr rootNode;
    std::shared_ptr<LayerTip> layerTip;
    int languageInt = 0;
    engine::ButtonPtr btnDouble1;
    engine::ButtonPtr btnDouble2;
    std::string fontName = "FZJZJT.ttf";
    engine::LabelPtr modeTipLabel;

private:
    void bindButtons();
    void buildKeyListener();
    // Replaces the last mode notice with `text` under `button`, fading out.
    void showModeTip(const engine::ButtonPtr& button, const char* text);
    static void applySound(bool on);
    engine::ButtonPtr btnClose;
    ButtonFocus focus;
};
