// The game screen: builds the layout and labels, creates the board service, and turns touches,
// keys and button presses into board moves, tool uses and dialog steps.
#include "screens/SceneGame.h"

#include "animation/AnimationController.h"
#include "board/GameStore.h"
#include "board/ScoreManager.h"
#include "board/rules/Rules.h"
#include "engine/core/Actions.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "platform/GameTexts.h"
#include "screens/FrontendCommon.h"
#include "screens/ScreenLayout.h"

namespace {

// Joins the layout, the board service and the player's input. The constructor finds the nodes,
// binds the buttons, makes the number labels and hands them to MahjongManager, which then opens
// the board. Touches and the board cursor meet in pressBoard, while the tool buttons ask the
// manager for a result and show it as notices, star counts and animations. The rules held in the
// manager's play decide what happens; clickCount and isHammerMode here are copies refreshed by
// takeInputState. Board and tool input is ignored while the manager's canTouch is false.
constexpr const char* kLayoutFile = "SceneGame/SceneGame.csb";
constexpr float kNoticeFontSize = 30.f;
constexpr float kNoticeStartScale = 0.1f;
constexpr float kNoticeGrowSeconds = 0.13f;
constexpr float kDiceNoticeHoldSeconds = 2.f;
constexpr float kDiceNoticeFadeSeconds = 1.5f;

// A tool pressed with too few stars flashes the star count.
constexpr float kStarFlashSeconds = 0.8f;
// Four blinks in 0.8 seconds make 0.2 seconds for each.
constexpr int kStarFlashTimes = 4;

// Asks for the stored language at each call, so a notice uses the language in force when it is
// made.
const GameTexts& texts() { return GameTexts::forLanguage(GameStore::language()); }

// Takes the member by reference and nulls it, so a second removal does nothing and layOut no
// longer matches a label that is gone.
void removeNotice(engine::LabelPtr& label) {
    if (!label) return;
    label->removeFromParent();
    label = nullptr;
}

// A notice that grows in, holds, then fades out and stays, faded, until it is removed.
void growHoldAndFade(const engine::LabelPtr& label) {
    // Expects the small starting scale set by createNotice. The whole run lasts 0.13 + 2 + 1.5 =
    // 3.63 seconds; the label stays a child afterwards, so its owner must still call removeNotice.
    label->runAction(engine::act::sequence({
        engine::act::scaleTo(kNoticeGrowSeconds, 1.0f),
        engine::act::wait(kDiceNoticeHoldSeconds),
        engine::act::fadeOut(kDiceNoticeFadeSeconds),
    }));
}

// A static inside the function is built at first use, so the factory can be registered at any
// point of start-up. It is empty until then, which btnPauseCall checks.
SceneGame::PauseSceneFactory& pauseSceneFactory() {
    static SceneGame::PauseSceneFactory factory;
    return factory;
}

// A node's position expressed in `space`, so labels line up with nodes nested anywhere inside it.
engine::Vec2 positionIn(const engine::NodePtr& space, const engine::NodePtr& node) {
    // A position is relative to the node's own parent, so a nested node goes through world space
    // and back into `space`. A direct child, or a node without a parent, needs no conversion. The
    // node itself must not be null.
    engine::Node* parent = node->getParent();
    if (parent == nullptr || parent == space.get()) return node->getPosition();
    return space->convertToNodeSpace(parent->convertToWorldSpace(node->getPosition()));
}

void setVisibleIfPresent(const engine::NodePtr& node, bool visible) {
    if (node) node->setVisible(visible);
}

}  // namespace

void SceneGame::setPauseSceneFactory(PauseSceneFactory factory) {
    pauseSceneFactory() = std::move(factory);
}

engine::ScenePtr SceneGame::createScene(bool isNewStage) {
    auto scene = engine::Scene::create();
    scene->addChild(SceneGame::create(isNewStage));
    // Kept across the stage end too, when no tile shows for seconds before the next stage.
    std::vector<std::string> kept = AnimationController::effectPictures();
    for (std::string& tile : MahjongManager::tilePictures()) kept.push_back(std::move(tile));
    scene->keepPictures(std::move(kept));
    return scene;
}

SceneGamePtr SceneGame::create(bool isNewStage) { return std::make_shared<SceneGame>(isNewStage); }

// The order of the steps matters: the layout is loaded before nodes are looked up, the labels
// exist before the manager receives them, and the board opens last. Most lookups may yield null,
// and the code that uses them allows for it.
SceneGame::SceneGame(bool isNewStage) {
    visibleSize = engine::Director::shared().getVisibleSize();

    rootNode = engine::Layout::load(kLayoutFile);
    screenlayout::fitLayout(*rootNode);
    // The dialogs are looked up first because their own buttons and texts are searched for inside
    // them further down.
    layerContinue = takeNode(rootNode, "layerContinue");
    layerExit = takeNode(rootNode, "layerExit");
    addChild(rootNode);

    engine::Audio::shared().stopMusic(false);
    engine::Audio::shared().stopAllEffects();

    // Must be set before the first takeLocalized call, which appends it to the node names.
    languageStr = GameStore::languageStr();

    auto stage = takeLocalized(rootNode, "stage");
    auto target = takeLocalized(rootNode, "target");
    auto bgBoard = takeNode(rootNode, "bgBoard");
    auto starPanel = takeNode(rootNode, "starPanel");
    textOver = takeLocalized(rootNode, "textOver");
    btnPause = takeNode(rootNode, "btnPause");
    btnDice = takeNode(rootNode, "btnDice");
    // The cast gives null for a missing node and for one that is not a button; the hammer code
    // tests btnHammer before animating it.
    btnHammer = std::dynamic_pointer_cast<engine::Button>(takeNode(rootNode, "btnHammer"));
    auto retryText = takeLocalized(layerContinue, "retryText");
    auto continueText = takeLocalized(layerContinue, "continueText");
    btnRetry = takeLocalized(layerContinue, "btnRetry");
    auto btnFree = takeLocalized(layerContinue, "btnFree");
    btnContinueClose = takeNode(layerContinue, "btnClose");
    auto exitText = takeLocalized(layerExit, "text2");
    btnExitOk = takeNode(layerExit, "btnOk");
    btnExitClose = takeNode(layerExit, "btnClose");

    bindButton(btnPause, &SceneGame::btnPauseCall);
    bindButton(btnDice, &SceneGame::btnDiceCall);
    bindButton(btnHammer, &SceneGame::btnHammerCall);
    bindButton(btnRetry, &SceneGame::btnRetryCall);
    bindButton(btnContinueClose, &SceneGame::btnLayerContinueCloseCall);
    bindButton(btnExitOk, &SceneGame::btnLayerExitOkCall);
    bindButton(btnExitClose, &SceneGame::btnLayerExitCloseCall);

    // textOver is not in this list: it appears when the player confirms leaving, in
    // btnLayerExitOkCall.
    for (const auto& node : {stage, target, retryText, continueText, btnRetry, exitText}) {
        setVisibleIfPresent(node, true);
    }
    setVisibleIfPresent(btnFree, false);

    // One loaded game fills all four labels, so score, stage, target and stars agree with each
    // other at the start.
    const rules::Game game = GameStore::loadGame();
    auto scoreLabel = addIntLabel(game.score, 45.f, {0.5f, 0.5f}, bgBoard, {0.f, 40.f});
    scoreLabel->setTextColor({255, 214, 10, 255});
    auto stageLabel = addIntLabel(game.stage, 33.f, {0.f, 0.f}, stage, {65.f, -21.f});
    stageLabel->setTextColor({255, 226, 79, 255});
    auto targetLabel = addIntLabel(game.target(), 33.f, {0.f, 0.f}, target, {65.f, -21.f});
    starLabel = addIntLabel(game.stars, 32.f, {0.5f, 0.5f}, starPanel, frontend::STAR_COUNT_OFFSET);
    // Set before showStars, which uses this limit to keep the count clear of the plate's star.
    if (starPanel) starLabelLeftLimit = frontend::countStartOnStarPlate(*starPanel);
    showStars(game.stars);

    mahjongManager =
        MahjongManager::create(this, scoreLabel, stageLabel, targetLabel, layerContinue);
    addChild(mahjongManager);
    // The cursor is made before the callback that resets it, and both before initMahjongs, so a
    // board opened during that call finds a cursor to reset.
    cursor = std::make_unique<BoardCursor>(*mahjongManager);
    mahjongManager->onBoardOpened = [this] { cursor->reset(); };
    mahjongManager->initMahjongs(isNewStage);

    buildTouchListener();
    buildKeyListener();
}

SceneGame::~SceneGame() = default;

// A null parent counts as not found, so one missing dialog also logs each node looked up inside
// it. The caller gets null and must cope with it.
engine::NodePtr SceneGame::takeNode(const engine::NodePtr& parent, const std::string& name) {
    engine::NodePtr node = parent ? parent->findChild(name) : nullptr;
    if (!node) engine::logError("SceneGame: layout node \"%s\" not found", name.c_str());
    return node;
}

// The suffix is joined straight on: with a languageStr of "X", "stage" becomes "stageX". nodeName
// keeps the last name built.
engine::NodePtr SceneGame::takeLocalized(const engine::NodePtr& parent,
                                         const std::string& baseName) {
    nodeName = baseName + languageStr;
    return takeNode(parent, nodeName);
}

// A null node was already logged by takeNode, so it is passed over quietly. The listener holds a
// plain `this`, so the button must not be clicked after this screen is destroyed.
void SceneGame::bindButton(const engine::NodePtr& node, void (SceneGame::*handler)()) {
    if (!node) return;
    auto button = std::dynamic_pointer_cast<engine::Button>(node);
    if (!button) {
        engine::logError("SceneGame: layout node \"%s\" is not a button", node->getName().c_str());
        return;
    }
    button->addClickEventListener([this, handler] { (this->*handler)(); });
}

// The label becomes a child of rootNode, not of placeNode, so the place is first converted to
// rootNode's space. With placeNode at (100, 900) and an offset of (65, -21) the label lands at
// (165, 879). Without a placeNode the offset alone counts.
engine::LabelPtr SceneGame::addIntLabel(int value, float fontSize, const engine::Vec2& anchor,
                                        const engine::NodePtr& placeNode,
                                        const engine::Vec2& offset) {
    auto label = engine::Label::create("", frontend::FONT_SIMPLIFIED, fontSize);
    setLabelIntString(label, value);
    label->setAnchorPoint(anchor);
    const engine::Vec2 base = placeNode ? positionIn(rootNode, placeNode) : engine::Vec2{};
    label->setPosition(base + offset);
    rootNode->addChild(label);
    return label;
}

void SceneGame::buildTouchListener() {
    auto listener = std::make_shared<engine::TouchListener>();
    // A touch that onTouchBegan accepts goes no further; one refused while the board is closed is
    // left to other listeners.
    listener->swallow = true;
    listener->onBegan = [this](const engine::Touch& touch) { return onTouchBegan(touch); };
    setTouchListener(listener);
}

void SceneGame::onFrameSizeChanged() {
    engine::Layer::onFrameSizeChanged();
    layOut();
}

void SceneGame::layOut() {
    visibleSize = engine::Director::shared().getVisibleSize();
    screenlayout::fitLayout(*rootNode);
    // The board keeps the frame it was laid out in, centred in the visible width: tiles that are
    // moving, and everything the animations place, stay where they belong. The clear effects the
    // animations put on this layer move with it.
    const float boardX = (visibleSize.width - mahjongManager->boardViewWidth) / 2;
    // Measured before the board moves, since afterwards the difference would be zero. In a visible
    // width of 800 a board 720 wide belongs at 40; if it stood at 10, the shift is 30.
    const float shift = boardX - mahjongManager->getPositionX();
    mahjongManager->setPositionX(boardX);
    for (const auto& child : getChildren()) {
        // These two are already placed, by fitLayout and by the line that moved the board;
        // shifting them again would put them off.
        if (child == rootNode || child == mahjongManager) continue;
        if (child == diceTipLabel || child == hammerTipLabel)
            child->setPosition(noticePosition());
        else
            child->setPositionX(child->getPositionX() + shift);
    }
}

engine::Vec2 SceneGame::noticePosition() const {
    return {visibleSize.width / 2, visibleSize.height * 0.8f};
}

void SceneGame::buildKeyListener() {
    setKeyListener(
        ButtonFocus::screenListener([this](const engine::KeyEvent& key) { return onKey(key); },
                                    [this] {
                                        cursor->hide();
                                        dialogFocus.hide();
                                    }));
}

// Escape is tested first so that it works with a dialog open as well. An open dialog then takes
// the remaining keys, which keeps D, H and the cursor from reaching the board beneath it.
bool SceneGame::onKey(const engine::KeyEvent& key) {
    const bool exitShown = layerExit && layerExit->isVisible();
    const bool continueShown = layerContinue && layerContinue->isVisible();
    if (key.key == engine::Key::Escape) {
        // A held key is taken but acts once; otherwise its repeats would close one dialog after
        // another and go on to pause.
        if (!key.repeat) goBack();
        return true;
    }
    if (exitShown || continueShown) {
        cursor->hide();
        return dialogFocus.handleKey(key, {btnExitOk, btnRetry});
    }
    dialogFocus.hide();
    if (key.is('d') || key.is('h')) {
        const engine::NodePtr& button = key.is('d') ? btnDice : btnHammer;
        // Taken even when the button is missing or the key repeats, so the letter never goes on to
        // the cursor.
        if (!key.repeat && button) ButtonFocus::press(*button);
        return true;
    }
    return cursor->handleKey(key);
}

void SceneGame::goBack() {
    // The exit dialog opens over the continue dialog, which stays visible, so it has to be tested
    // first. With neither open, the pause button is the target.
    const engine::NodePtr& top = layerExit && layerExit->isVisible()           ? btnExitClose
                                 : layerContinue && layerContinue->isVisible() ? btnContinueClose
                                                                               : btnPause;
    if (top) ButtonFocus::press(*top);
}

void SceneGame::setLabelIntString(const engine::LabelPtr& label, int value) {
    if (label) label->setString(std::to_string(value));
}

void SceneGame::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    handleEnterCode();
}

void SceneGame::handleEnterCode() {
    if (GameStore::enterCode() == keys::CODE_NONE) return;
    // The game screen acts on no code: whatever reaches it is dropped.
    GameStore::clearEnterCode();
}

// --- board touch ---

bool SceneGame::onTouchBegan(const engine::Touch& touch) {
    // The manager looks tiles up in its own space, which layOut moves, so the screen point is
    // converted first.
    return pressBoard(
        mahjongManager->whichMahjongTouched(mahjongManager->convertToNodeSpace(touch.location)));
}

bool SceneGame::pressCell(int row, int col) {
    return pressBoard(mahjongManager->play.board().liveCellAt(row, col));
}

// Touches and keys both end here. True means that the board was taking input, not that a tile was
// hit: a press with cell -1 also clears the notices, reaches tapCell and returns true.
bool SceneGame::pressBoard(int cell) {
    MahjongManager& board = *mahjongManager;
    if (!board.canTouch) return false;
    removeDiceTip();
    removeNotice(priceTipLabel);
    if (board.tapCell(cell).byHammer) endHammerBlow();
    // Comes after tapCell, which can change both the selection and the hammer state.
    takeInputState();
    return true;
}

void SceneGame::endHammerBlow() {
    AnimationController& anim = *mahjongManager->animController;
    // Read again from the game after the blow, so the label shows the count the rules now hold.
    showStars(mahjongManager->play.game.stars);
    // hammerMahjong is the tile remembered by armHammer, so the demonstration stops on the sprite
    // it was started on.
    if (hammerMahjong) anim.animHammerActStop(hammerMahjong->sprite);
    removeHammerTip();
    if (btnHammer) anim.animHammerStop(btnHammer);
}

// The rules own both values. Call this after anything that may change them, or the copies here go
// stale.
void SceneGame::takeInputState() {
    clickCount = mahjongManager->play.clickCount();
    isHammerMode = mahjongManager->play.hammerArmed();
}

// --- buttons ---

void SceneGame::btnPauseCall() {
    frontend::playClickSound();
    if (!pauseSceneFactory()) {
        engine::logWarning("SceneGame: no pause screen registered");
        return;
    }
    // The first pair of brackets fetches the factory, the second calls it to build the scene. The
    // scene is pushed, so this one stays beneath it and play can resume.
    engine::Director::shared().pushScene(pauseSceneFactory()(), engine::Transition::crossFade(0.3f));
}

void SceneGame::btnDiceCall() {
    if (!mahjongManager->canTouch) return;
    // The manager decides and its result says what to show. With the hammer armed, or when the
    // shuffle is refused, the button stays silent, which is why the click sound comes after this
    // test.
    const rules::Shuffle shuffle = mahjongManager->toolShuffle();
    if (shuffle.kind == rules::Shuffle::Kind::HammerArmed ||
        shuffle.kind == rules::Shuffle::Kind::Refused)
        return;
    frontend::playClickSound();
    if (shuffle.kind == rules::Shuffle::Kind::NoStars) {
        showTooFewStars(texts().diceTooFewStars, rules::kDiceCost);
        return;
    }
    showStars(mahjongManager->play.game.stars);
    // Earlier notices stand at the same spot, so they go before the new one is made.
    removeDiceTip();
    removeNotice(priceTipLabel);
    diceTipLabel = createNotice(texts().diceNotice, rules::kDiceCost);
    growHoldAndFade(diceTipLabel);
}

void SceneGame::btnHammerCall() {
    if (!mahjongManager->canTouch) return;
    frontend::playClickSound();
    const rules::HammerPress press = mahjongManager->pressHammer();
    if (press.kind == rules::HammerPress::Kind::NoStars) {
        showTooFewStars(texts().hammerTooFewStars, rules::kHammerCost);
        return;
    }
    // Any other result leaves the notices, hints and animations as they were.
    if (press.kind != rules::HammerPress::Kind::Armed &&
        press.kind != rules::HammerPress::Kind::Disarmed)
        return;
    // Must run before isHammerMode is tested below, because pressHammer has just changed the state
    // it copies.
    takeInputState();
    AnimationController& anim = *mahjongManager->animController;
    // Arming and disarming both start from a clean board: the marks on the selected group, its
    // label and the running hint are taken off first.
    anim.animFrameCleanFrame(mahjongManager->sameMahjongs);
    anim.animLabelRemove();
    anim.animStopHint();
    removeDiceTip();
    removeNotice(priceTipLabel);
    if (isHammerMode) {
        armHammer();
    } else {
        disarmHammer();
    }
}

void SceneGame::armHammer() {
    AnimationController& anim = *mahjongManager->animController;
    if (btnHammer) anim.animHammer(btnHammer);
    // Kept in a member so that endHammerBlow or disarmHammer can later stop the animation on the
    // same tile. It may be null, and then there is no demonstration.
    hammerMahjong = mahjongManager->getHammerMah();
    if (hammerMahjong) anim.animHammerAct(hammerMahjong->sprite);
    hammerTipLabel = createNotice(texts().hammerNotice, rules::kHammerCost);
    // Grows in and stays, unlike the dice notice, until the hammer strikes or is put away.
    hammerTipLabel->runAction(engine::act::scaleTo(kNoticeGrowSeconds, 1.0f));
}

void SceneGame::disarmHammer() {
    AnimationController& anim = *mahjongManager->animController;
    anim.animStopHint();
    // btnHammerCall stopped the hint, so it is started again on the tiles that can be cleared now.
    anim.animHint(mahjongManager->clearableMahjongs);
    if (btnHammer) anim.animHammerStop(btnHammer);
    if (hammerMahjong) anim.animHammerActStop(hammerMahjong->sprite);
    removeHammerTip();
}

void SceneGame::showStars(int stars) {
    setLabelIntString(starLabel, stars);
    // Follows the text change because the fit depends on the width of the new number.
    if (starLabel) frontend::keepRightOf(*starLabel, starLabelLeftLimit);
}

void SceneGame::removeDiceTip() { removeNotice(diceTipLabel); }

void SceneGame::removeHammerTip() { removeNotice(hammerTipLabel); }

void SceneGame::showTooFewStars(const char* text, int price) {
    // Repeated presses replace the notice instead of piling up labels.
    removeNotice(priceTipLabel);
    priceTipLabel = createNotice(text, price);
    growHoldAndFade(priceTipLabel);
    if (!starLabel) return;
    // A blink cut short can leave the label hidden, so it is made visible again before the new
    // blink starts.
    starLabel->stopAllActions();
    starLabel->setVisible(true);
    starLabel->runAction(engine::act::blink(kStarFlashSeconds, kStarFlashTimes));
}

// The label starts at a tenth of its size, so the caller must run a growing action on it. It is
// added to this layer rather than to rootNode, and the caller stores it for later removal.
engine::LabelPtr SceneGame::createNotice(const char* text, int value) {
    auto label =
        engine::Label::create(GameTexts::format(text, value),
                              frontend::fontForLanguage(GameStore::language()), kNoticeFontSize);
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(noticePosition());
    label->setScale(kNoticeStartScale);
    addChild(label);
    return label;
}

// --- continue and exit dialogs ---

void SceneGame::btnRetryCall() {
    frontend::playClickSound();
    retryGame();
}

void SceneGame::retryGame() {
    // The stars, the restored stage and its new board are stored together.
    const engine::Store::FlushGroup paidContinue;
    // Settles the payment and restores the stage in one call. When it is not paid, the dialog
    // stays open and nothing on the screen changes.
    const rules::Retry retry = mahjongManager->retryLostStage();
    if (!retry.paid) return;
    showStars(mahjongManager->play.game.stars);
    setVisibleIfPresent(layerContinue, false);
    // The second argument is the change, not the final score: a stage lost at 900 that began at
    // 600 passes 600 - 900 = -300, and the label counts down.
    mahjongManager->scoreManager->animAddScore(retry.restart.fromScore,
                                               retry.restart.toScore - retry.restart.fromScore);
    // True plays the stage opening, as for a stage reached in play.
    mahjongManager->initMahjongs(true);
}

// Declining to continue asks for confirmation first. layerContinue stays visible underneath, so
// closing the exit dialog brings the player back to the offer.
void SceneGame::btnLayerContinueCloseCall() {
    frontend::playClickSound();
    setVisibleIfPresent(layerExit, true);
}

void SceneGame::btnLayerExitOkCall() {
    frontend::playClickSound();
    setVisibleIfPresent(layerContinue, false);
    setVisibleIfPresent(layerExit, false);
    if (!textOver) {
        // Without its banner the way back to the menu must still run.
        textOver = engine::Node::create();
        rootNode->addChild(textOver);
    }
    textOver->setVisible(true);
    // Needs a node to run on, which is why a missing banner was replaced by an empty one above.
    mahjongManager->animController->animOver(textOver);
}

void SceneGame::btnLayerExitCloseCall() {
    frontend::playClickSound();
    setVisibleIfPresent(layerExit, false);
}
