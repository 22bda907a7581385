// The pause and settings screen: sound and tap-mode switches stored at once, instructions, close and
// home.
#include "screens/ScenePause.h"

#include "board/GameStore.h"
#include "engine/core/Actions.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Layout.h"
#include "platform/GameKeys.h"
#include "platform/GameTexts.h"
#include "screens/FrontendCommon.h"
#include "screens/LayerTip.h"
#include "screens/SceneMain.h"
#include "screens/ScreenLayout.h"

namespace {
constexpr float MODE_TIP_FONT_SIZE = 40.f;
// Distance of the notice below the button's bottom edge, in the button's own units.
constexpr float MODE_TIP_DROP = 50.f;
constexpr float MODE_TIP_HOLD_SECONDS = 1.f;
constexpr float MODE_TIP_FADE_SECONDS = 1.5f;
// Walnut ink on the settings paper, the colour of the panels' other texts.
constexpr engine::Color4B MODE_TIP_COLOR{97, 53, 21, 255};
}  // namespace

// The layer holds the scene and the scene holds the layer, so the two keep each other alive until
// pauseScene is reset. That happens in btnCloseCall, btnHomeCall or onExit, so a screen built here
// has to be run to be released.
ScenePausePtr ScenePause::create() {
    auto layer = std::make_shared<ScenePause>();
    layer->initLayer();
    layer->pauseScene = engine::Scene::create();
    layer->pauseScene->addChild(layer);
    return layer;
}

engine::ScenePtr ScenePause::createScene() { return create()->pauseScene; }

void ScenePause::initLayer() {
    visibleSize = engine::Director::shared().getVisibleSize();
    rootNode = engine::Layout::load("ScenePause/ScenePause.csb");

    bindButtons();
    addChild(rootNode);

    layerTip = LayerTip::create();
    rootNode->addChild(layerTip);
    // Comes after layerTip is attached, so that the backdrops of the instructions are laid out as
    // well.
    screenlayout::fitLayout(*rootNode);
    buildKeyListener();

    languageInt = GameStore::language();
    fontName = frontend::fontForLanguage(languageInt);

    // Of each pair of switch buttons, the one showing the current state is made visible. Nothing
    // here hides its partner, so the layout must have both hidden.
    const auto& doubleShown = GameStore::doubleTap() ? btnDouble2 : btnDouble1;
    if (doubleShown) doubleShown->setVisible(true);
    const auto& musicShown = GameStore::musicOn() ? btnMusicOn : btnMusicOff;
    if (musicShown) musicShown->setVisible(true);
}

// Buttons missing from the layout stay null and are skipped when binding. A switch button shows
// the present state and its handler moves to the other one: btnDouble1 stands for single tap and
// turns double tap on.
void ScenePause::bindButtons() {
    auto find = [this](const char* name) { return frontend::findNode<engine::Button>(rootNode, name); };
    btnMusicOn = find("btnMusicOn");
    btnMusicOff = find("btnMusicOff");
    btnDouble1 = find("btnDouble1");
    btnDouble2 = find("btnDouble2");
    btnClose = find("btnClose");
    const struct {
        engine::ButtonPtr button;
        void (ScenePause::*handler)();
    } bindings[] = {
        {btnClose, &ScenePause::btnCloseCall},       {find("btnHome"), &ScenePause::btnHomeCall},
        {find("btnTip"), &ScenePause::btnTipCall},   {btnDouble1, &ScenePause::btnDouble1Call},
        {btnDouble2, &ScenePause::btnDouble2Call},   {btnMusicOn, &ScenePause::btnMusicOnCall},
        {btnMusicOff, &ScenePause::btnMusicOffCall}, {find("btnRate"), &ScenePause::btnRateCall},
    };
    for (const auto& binding : bindings)
        if (binding.button)
            binding.button->addClickEventListener([this, h = binding.handler] { (this->*h)(); });
}

void ScenePause::onFrameSizeChanged() {
    engine::Layer::onFrameSizeChanged();
    visibleSize = engine::Director::shared().getVisibleSize();
    screenlayout::fitLayout(*rootNode);
}

void ScenePause::buildKeyListener() {
    setKeyListener(ButtonFocus::screenListener(
        [this](const engine::KeyEvent& key) { return onKey(key); }, [this] { focus.hide(); }));
}

bool ScenePause::onKey(const engine::KeyEvent& key) {
    engine::NodePtr tipOk =
        layerTip && layerTip->rootNode ? layerTip->rootNode->findChild("btnOk") : nullptr;
    // The instructions' button is listed ahead of the close button because the instructions lie on
    // top.
    if (key.key != engine::Key::Escape) return focus.handleKey(key, {tipOk, btnClose});
    if (key.repeat) return true;
    const bool tipShown = layerTip && layerTip->isVisible();
    // Escape presses the button of whatever is on top, so it runs the same handler as a tap. The
    // two pointers differ in type, so the conditional makes a temporary, which the reference keeps
    // alive for the whole if statement.
    if (const engine::NodePtr& back = tipShown ? tipOk : btnClose) ButtonFocus::press(*back);
    return true;
}

void ScenePause::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // Drops a pending code, so that the menu beneath does not act on it when this screen closes.
    if (GameStore::enterCode() != keys::CODE_NONE) GameStore::clearEnterCode();
}

void ScenePause::onExit() {
    engine::Layer::onExit();
    // Breaks the ownership cycle made in create. Keep it last: the layer may lose its owner here.
    // Resetting again after close or home does no harm.
    pauseScene.reset();
}

void ScenePause::btnCloseCall() {
    // A second press while the screen is already leaving would pop the screen below too.
    if (!pauseScene) return;
    frontend::playClickSound();
    engine::Director::shared().popScene(engine::Transition::crossFade(FADE_SECONDS));
    // The empty pointer also marks the screen as leaving: btnCloseCall and btnHomeCall return
    // early on it.
    pauseScene.reset();
}

void ScenePause::btnHomeCall() {
    if (!pauseScene) return;
    frontend::playClickSound();
    auto& director = engine::Director::shared();
    // The pause screen goes first, without a fade, so that the replacement hits the screen beneath
    // it. A stack of game and pause becomes game, then menu; replacing alone would leave the old
    // game under the new menu.
    director.popScene();
    director.replaceScene(SceneMain::createScene(), engine::Transition::crossFade(FADE_SECONDS));
    pauseScene.reset();
}

void ScenePause::btnTipCall() {
    frontend::playClickSound();
    if (layerTip) layerTip->setVisibility(true);
}

// Runs from a click on btnDouble1, which therefore exists, while its partner may be missing and is
// checked. The notice hangs under btnDouble2 because a child of the button just hidden would not
// be seen.
void ScenePause::btnDouble1Call() {
    frontend::playClickSound();
    GameStore::setDoubleTap(true);
    btnDouble1->setVisible(false);
    if (btnDouble2) btnDouble2->setVisible(true);
    showModeTip(btnDouble2, GameTexts::forLanguage(languageInt).doubleTapMode);
}

void ScenePause::btnDouble2Call() {
    frontend::playClickSound();
    GameStore::setDoubleTap(false);
    if (btnDouble1) btnDouble1->setVisible(true);
    btnDouble2->setVisible(false);
    showModeTip(btnDouble1, GameTexts::forLanguage(languageInt).singleTapMode);
}

// The previous notice is removed first, so quick switching does not stack texts. The label becomes
// a child of the button: with a button 100 wide it sits at (50, -50), centred below it. It holds
// for 1 second and fades for 1.5, and stays attached, invisible, until the next notice replaces
// it. Without a button it is created but not shown.
void ScenePause::showModeTip(const engine::ButtonPtr& button, const char* text) {
    if (modeTipLabel) modeTipLabel->removeFromParent();
    modeTipLabel = engine::Label::create(text, fontName, MODE_TIP_FONT_SIZE);
    modeTipLabel->setTextColor(MODE_TIP_COLOR);
    if (!button) return;
    button->addChild(modeTipLabel);
    modeTipLabel->setPosition(button->getContentSize().width / 2, -MODE_TIP_DROP);
    modeTipLabel->runAction(engine::act::sequence(
        {engine::act::wait(MODE_TIP_HOLD_SECONDS), engine::act::fadeOut(MODE_TIP_FADE_SECONDS)}));
}

// One stored setting governs both music and effects. Only the volumes change, so the music is not
// stopped and needs no restart when the sound comes back.
void ScenePause::applySound(bool on) {
    GameStore::setMusicOn(on);
    auto& audio = engine::Audio::shared();
    audio.setMusicVolume(on ? 1.f : 0.f);
    audio.setEffectsVolume(on ? 1.f : 0.f);
}

// This button shows that sound is on, so pressing it turns the sound off. No click is played, as
// the effects are being muted.
void ScenePause::btnMusicOnCall() {
    btnMusicOn->setVisible(false);
    if (btnMusicOff) btnMusicOff->setVisible(true);
    applySound(false);
}

void ScenePause::btnMusicOffCall() {
    if (btnMusicOn) btnMusicOn->setVisible(true);
    btnMusicOff->setVisible(false);
    applySound(true);
    // Played after applySound, because before it the effects volume is still zero and the click
    // would not be heard.
    frontend::playClickSound();
}

void ScenePause::btnRateCall() { frontend::playClickSound(); }
