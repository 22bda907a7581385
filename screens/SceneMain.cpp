// The main menu screen: builds the menu from its layout, picks the language, and starts or resumes
// the game.
#include "screens/SceneMain.h"

#include <algorithm>

#include "animation/AnimationController.h"
#include "board/GameStore.h"
#include "board/MahjongManager.h"
#include "board/rules/Rules.h"
#include "engine/core/Audio.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "platform/AndroidUtils.h"
#include "platform/GameKeys.h"
#include "platform/GameTexts.h"
#include "platform/ViRaHelper.h"
#include "screens/FrontendCommon.h"
#include "screens/LayerDailyBonus.h"
#include "screens/LayerTip.h"
#include "screens/LayerVideoFinish.h"
#include "screens/SceneGame.h"
#include "screens/ScenePause.h"
#include "screens/ScreenLayout.h"

namespace {
constexpr float HIGH_SCORE_FONT_SIZE = 40.f;
constexpr float HIGH_SCORE_TOP_MARGIN = 10.f;
constexpr float CONTINUE_SLIDE_SECONDS = 0.5f;
constexpr float SETTINGS_FADE_SECONDS = 0.3f;
constexpr const char* MENU_MUSIC = "Music/bgMain.mp3";
// The star count on its plate, in the game screen's size.
constexpr float STAR_FONT_SIZE = 32.f;

// A missing node counts as not shown, so goBack can ask about a panel the layout lacks without a
// null check of its own.
bool shown(const engine::NodePtr& node) { return node && node->isVisibleInTree(); }

engine::NodePtr child(const engine::NodePtr& panel, const char* name) {
    return panel ? panel->findChild(name) : nullptr;
}
}  // namespace

// The language number doubles as the index into kCodes: region 2 gives 2 and "TW", while region 7
// falls back to 0 and "EN". The codes are static, so the pointer to one stays valid after the
// return.
SceneMain::Language SceneMain::languageForRegion(int region) {
    // Region 1 is simplified Chinese, 2 traditional, any other English.
    static const char* const kCodes[] = {"EN", "CN", "TW"};
    // Besides choosing the default, this keeps the index inside kCodes for a negative or large
    // region number.
    const int language = region == 1 || region == 2 ? region : 0;
    return {language, kCodes[language], GameTexts::forLanguage(language).highScore,
            GameTexts::fontFor(language)};
}

engine::ScenePtr SceneMain::createScene() {
    auto scene = engine::Scene::create();
    // If the layer cannot be built the caller still gets a scene, an empty one, rather than null.
    if (auto layer = create()) scene->addChild(layer);
    return scene;
}

SceneMainPtr SceneMain::create() {
    auto layer = std::make_shared<SceneMain>();
    if (!layer->init()) return nullptr;
    return layer;
}

void SceneMain::registerFactories() {
    AnimationController::setMainMenuSceneFactory(&SceneMain::createScene);
}

// The order of the steps matters. initLanguage sets languageStr, which initButtons needs to find
// the localized nodes; initButtons finds btnContinue, which initContinueState changes; initPanels
// comes after the labels, because it measures the draw order of what the root holds by then.
// fitLayout follows once the panels are attached, so that their backdrops are laid out too.
bool SceneMain::init() {
    visibleSize = engine::Director::shared().getVisibleSize();
    rootNode = engine::Layout::load("SceneMain/SceneMain.csb");
    addChild(rootNode);

    // Warm the layout cache for the screens this menu opens.
    engine::Layout::preload("SceneGame/SceneGame.csb");
    engine::Layout::preload("ScenePause/ScenePause.csb");

    std::string highScoreText, fontName;
    initLanguage(highScoreText, fontName);
    // A player without a score yet gets no label, instead of one that shows zero.
    if (GameStore::loadGame().maxScore > 0)
        initHighScoreLabel(highScoreText, fontName);

    initButtons();
    initContinueState();
    initStarLabel();
    initPanels();
    screenlayout::fitLayout(*rootNode);
    buildKeyListener();

    auto& audio = engine::Audio::shared();
    audio.stopMusic(false);
    audio.stopAllEffects();
    audio.playMusic(MENU_MUSIC, true);

    ViRaHelper::hideBanner();
    engine::logDebug("sceneMain init end");
    return true;
}

void SceneMain::initLanguage(std::string& highScoreText, std::string& fontName) {
    const Language language = languageForRegion(AndroidUtils::getRegionNum());
    // The instructions have a layout per language, so they can be preloaded only once the language
    // is known. ScenePause creates that layer.
    engine::Layout::preload(LayerTip::layoutFileFor(language.languageInt));

    highScoreText = GameTexts::format(language.highScoreFormat, GameStore::loadGame().maxScore);
    fontName = language.fontName;

    GameStore::saveLanguage(language.languageInt, language.languageStr);
    // Read back from the store, so that the node names built here use the same code that other
    // screens will read.
    languageStr = GameStore::languageStr();
}

void SceneMain::initHighScoreLabel(const std::string& text, const std::string& fontName) {
    auto label = engine::Label::create(text, fontName, HIGH_SCORE_FONT_SIZE);
    label->setAnchorPoint({0.5f, 1.f});
    // x is in the root's space, where the layout's centre is half of LAYOUT_WIDTH; fitLayout later
    // shifts the root to centre it. With a 750-unit layout and a visible width of 900, the label
    // sits at 375 and the root at 75, which together make 450, the middle. The anchor is the
    // label's top edge, so the margin is measured from there.
    label->setPosition(frontend::LAYOUT_WIDTH / 2, visibleSize.height - HIGH_SCORE_TOP_MARGIN);
    rootNode->addChild(label);
}

// The label is created even when the layout has no starPanel and is then just hidden, so showStars
// can set its text without a check. The left limit is kept in a member because it is needed again
// whenever the count changes.
void SceneMain::initStarLabel() {
    starLabel = engine::Label::create("", frontend::FONT_SIMPLIFIED, STAR_FONT_SIZE);
    starLabel->setAnchorPoint({0.5f, 0.5f});
    rootNode->addChild(starLabel);
    auto starPanel = frontend::findNode(rootNode, "starPanel");
    starLabel->setVisible(starPanel != nullptr);
    if (starPanel) {
        starLabel->setPosition(starPanel->getPosition() + frontend::STAR_COUNT_OFFSET);
        starLabelLeftLimit = frontend::countStartOnStarPlate(*starPanel);
    }
    showStars();
}

void SceneMain::showStars() {
    starLabel->setString(std::to_string(GameStore::loadGame().stars));
    // Applied after the text is set, because the label is centred on its position and a longer
    // number reaches further left.
    frontend::keepRightOf(*starLabel, starLabelLeftLimit);
}

// Takes one more than the highest draw order among the root's children: orders 0, 1 and 5 give 6.
// With no children, or with negative orders alone, it stays 0. Both panels share the value; the
// video panel is added second, and goBack treats it as the topmost.
void SceneMain::initPanels() {
    // The panels are drawn above every node of the menu, its light sweep and dialog included.
    int panelZ = 0;
    for (const auto& child : rootNode->getChildren())
        panelZ = std::max(panelZ, child->getLocalZOrder() + 1);
    layerDailyBonus = LayerDailyBonus::create();
    // The callback holds a plain this: the menu owns the panel, and a shared pointer back to the
    // menu would keep both alive.
    layerDailyBonus->onStarsChanged = [this] { showStars(); };
    rootNode->addChild(layerDailyBonus, panelZ);
    layerVideoFinish = LayerVideoFinish::create();
    rootNode->addChild(layerVideoFinish, panelZ);
}

// Returns a reference to the member nodeName, which the next call overwrites, so use or copy the
// result before calling again. With languageStr "CN", "logo" becomes "logoCN".
const std::string& SceneMain::localName(const char* base) {
    nodeName = base + languageStr;
    return nodeName;
}

// Looks up the nodes of the chosen language, connects the buttons and then makes those nodes
// visible; nodes of other languages stay as the layout has them. btnOk and btnClose exist in both
// question panels, so they are searched for under their own panel and not under the root.
void SceneMain::initButtons() {
    auto logo = frontend::findNode(rootNode, localName("logo"));
    layerNewSure = frontend::findNode(rootNode, "layerNewSure");
    auto text = frontend::findNode(layerNewSure, localName("text"));
    layerQuitSure = frontend::findNode(rootNode, "layerQuitSure");
    auto quitText = frontend::findNode(layerQuitSure, localName("text"));
    btnContinue = frontend::findNode(rootNode, localName("btnContinue"));

    const struct {
        engine::NodePtr root;
        const char* name;
        void (SceneMain::*handler)();
    } bindings[] = {
        {rootNode, "btnStart", &SceneMain::btnStartCall},
        {rootNode, "btnVideo", &SceneMain::btnVideoCall},
        {rootNode, "btnSet", &SceneMain::btnSetCall},
        {rootNode, "btnRank", &SceneMain::btnRankCall},
        {rootNode, "btnShare", &SceneMain::btnShareCall},
        {layerNewSure, "btnOk", &SceneMain::btnSureCall},
        {layerNewSure, "btnClose", &SceneMain::btnNotSureCall},
        {layerQuitSure, "btnOk", &SceneMain::btnQuitCall},
        {layerQuitSure, "btnClose", &SceneMain::btnNotQuitCall},
    };
    // The cast gives null both for a missing node and for one that is not a button, and then
    // nothing is bound.
    if (auto button = std::dynamic_pointer_cast<engine::Button>(btnContinue))
        button->addClickEventListener([this] { btnContinueCall(); });
    for (const auto& binding : bindings) {
        auto button = frontend::findNode<engine::Button>(binding.root, binding.name);
        // The handler is copied into the lambda because the bindings table is a local that is gone
        // by the time of a click.
        if (button) button->addClickEventListener([this, h = binding.handler] { (this->*h)(); });
    }

    for (const auto& node : {text, quitText, logo, btnContinue})
        if (node) node->setVisible(true);
}

// Without a game to resume, the button is dimmed and disabled and the light sweep is not started.
// Must run after initButtons.
void SceneMain::initContinueState() {
    if (!GameStore::loadGame().canContinue) {
        if (auto button = std::dynamic_pointer_cast<engine::Button>(btnContinue)) {
            button->setBright(false);
            button->setEnabled(false);
        }
        return;
    }
    auto light = frontend::findNode(rootNode, "animLight");
    auto timeline = engine::Layout::loadTimeline("Btnlight/animLight.csb");
    if (light && timeline) {
        light->runAction(timeline);
        timeline->play(0, true);
    }
}

void SceneMain::onFrameSizeChanged() {
    engine::Layer::onFrameSizeChanged();
    visibleSize = engine::Director::shared().getVisibleSize();
    screenlayout::fitLayout(*rootNode);
}

void SceneMain::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    handleEnterCode();
}

// Acts on the code left for this screen, then clears it, so that entering the menu again does not
// pay the reward twice. A code this screen does not know is cleared as well.
void SceneMain::handleEnterCode() {
    const int code = GameStore::enterCode();
    if (code == keys::CODE_NONE) return;
    if (code == keys::CODE_VIDEO_REWARD_MAIN) {
        engine::logDebug("SceneMain onEnterFinish");
        // The stars are stored first, since showStars reads the count from the store.
        GameStore::addStars(rules::kVideoRewardStars);
        showStars();
        if (layerVideoFinish) layerVideoFinish->setVisibility(true);
    }
    GameStore::clearEnterCode();
}

// A new game resets the stored one, so while a game can be continued this opens the question panel
// and leaves the start to btnSureCall.
void SceneMain::btnStartCall() {
    frontend::playClickSound();
    if (!GameStore::loadGame().canContinue)
        startNewGame();
    else if (layerNewSure)
        layerNewSure->setVisible(true);
}

void SceneMain::btnSureCall() {
    frontend::playClickSound();
    startNewGame();
}

void SceneMain::btnNotSureCall() {
    frontend::playClickSound();
    if (layerNewSure) layerNewSure->setVisible(false);
}

void SceneMain::btnQuitCall() {
    frontend::playClickSound();
    engine::Director::shared().requestQuit();
}

void SceneMain::btnNotQuitCall() {
    frontend::playClickSound();
    if (layerQuitSure) layerQuitSure->setVisible(false);
}

void SceneMain::buildKeyListener() {
    setKeyListener(ButtonFocus::screenListener(
        [this](const engine::KeyEvent& key) { return onKey(key); }, [this] { focus.hide(); }));
}

bool SceneMain::onKey(const engine::KeyEvent& key) {
    if (key.key != engine::Key::Escape) return focus.handleKey(key, preferredButtons());
    // A held Escape acts once. Its repeats are still reported as handled, so they do not reach the
    // focus.
    if (!key.repeat) goBack();
    return true;
}

// One call deals with one panel, the first that is shown. Most branches press the panel's own
// button, so the handler and its click sound run just as for a tap. With no panel open, it asks
// whether to quit.
void SceneMain::goBack() {
    // The panels from the top down: the video reward, the daily bonus, then the two questions.
    if (layerVideoFinish && shown(layerVideoFinish->rootNode)) {
        if (auto ok = child(layerVideoFinish->rootNode, "btnOk")) ButtonFocus::press(*ok);
    } else if (layerDailyBonus && shown(layerDailyBonus->rootNode)) {
        layerDailyBonus->close();
    } else if (shown(layerQuitSure)) {
        if (auto close = child(layerQuitSure, "btnClose")) ButtonFocus::press(*close);
    } else if (shown(layerNewSure)) {
        if (auto close = child(layerNewSure, "btnClose")) ButtonFocus::press(*close);
    } else if (layerQuitSure) {
        frontend::playClickSound();
        layerQuitSure->setVisible(true);
    }
}

// The list states a preference, not what can be pressed: entries are null where a panel or button
// is missing, and buttons of hidden panels are listed too.
std::vector<engine::NodePtr> SceneMain::preferredButtons() const {
    return {layerVideoFinish ? child(layerVideoFinish->rootNode, "btnOk") : nullptr,
            layerDailyBonus ? child(layerDailyBonus->rootNode, "btnGet") : nullptr,
            child(layerQuitSure, "btnOk"),
            child(layerNewSure, "btnOk"),
            btnContinue,
            child(rootNode, "btnStart")};
}

void SceneMain::btnContinueCall() {
    frontend::playClickSound();
    // The argument false resumes the stored game; startNewGame passes true.
    engine::Director::shared().replaceScene(SceneGame::createScene(false),
                                            engine::Transition::moveInRight(CONTINUE_SLIDE_SECONDS));
}

void SceneMain::btnVideoCall() {
    frontend::playClickSound();
    // Stored before the video starts, so the purpose is on record whenever it ends.
    // handleEnterCode looks for this same value.
    GameStore::setVideoCallCode(keys::CODE_VIDEO_REWARD_MAIN);
    ViRaHelper::showVideo();
}

void SceneMain::btnSetCall() {
    frontend::playClickSound();
    // Pushed rather than replaced, so closing the settings returns to this same menu.
    engine::Director::shared().pushScene(ScenePause::createScene(),
                                         engine::Transition::crossFade(SETTINGS_FADE_SECONDS));
}

void SceneMain::btnRankCall() { frontend::playClickSound(); }

void SceneMain::btnShareCall() { frontend::playClickSound(); }

void SceneMain::startNewGame() {
    // The stored game must be reset before the scene is built, or the game screen would be created
    // over the old state.
    MahjongManager::newGame();
    engine::Director::shared().replaceScene(SceneGame::createScene(true));
}
