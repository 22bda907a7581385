// The board's animation service: stage opening, clear effects, fall and shift, stage end, tools,
// selection feedback and the idle hint. It only draws and plays; the board model is never touched.
#include "animation/AnimationController.h"

#include <algorithm>
#include <cstdio>

#include "board/GameStore.h"
#include "board/ScoreManager.h"
#include "board/rules/Rules.h"
#include "board/rules/Timings.h"
#include "engine/core/Actions.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Sprite.h"
#include "platform/GameTexts.h"

namespace act = engine::act;
namespace timing = rules::timing;
using engine::Vec2;

namespace {

constexpr const char* kClearEffectFile = "mahjongclear_Animation/mahjongclear_Animation.csb";
constexpr const char* kFireworkFile = "flashbomb_Animation/flashbomb_Animation.csb";
constexpr const char* kHammerFile = "hammer_Animation/hammer_Animation.csb";
constexpr const char* kFrameFile = "SceneGame/MJ_line.png";
constexpr const char* kShieldPicture = "space.png";  // clear: it only takes the touches
// The praise and stage-end texts, before the language and ".png".
constexpr const char* kGoodText = "SceneGame/goodtext";
constexpr const char* kCoolText = "SceneGame/cooltext";
constexpr const char* kGreatText = "SceneGame/greattext";
constexpr const char* kPassText = "SceneGame/passtext";
constexpr const char* kHintTimer = "animHint";
constexpr int kBoardCells = rules::kCells;
constexpr int kStageEndLimit = timing::kStageEndClearLimit;
constexpr int kCountDownSteps = timing::kBonusCountSteps;

// The dimming picture of the dialogs, as a plate behind texts drawn over the tiles.
constexpr const char* kPlatePicture = "Public/shade.png";
constexpr float kPlatePadding = 12.f;
constexpr const char* kPlateName = "plate";

// Puts a dark plate beneath the label, wide enough for the widest text it will show, so that its
// letters read over tiles of any colour; the plate moves, scales and fades with the label.
void putOnPlate(engine::Label& label, const std::string& widestText) {
    const engine::Size text =
        engine::Resources::shared().textSize(widestText, label.getFont(), label.getFontSize());
    auto plate = engine::Sprite::create(kPlatePicture);
    const engine::Size picture = plate->getContentSize();
    if (picture.width <= 0.f || picture.height <= 0.f) return;
    plate->setScale((text.width + 2 * kPlatePadding) / picture.width,
                    (text.height + kPlatePadding) / picture.height);
    plate->setAnchorPoint({0.5f, 0.5f});
    plate->setPosition(label.getContentSize().width / 2, label.getContentSize().height / 2);
    label.addChild(plate, -1, kPlateName);
}

// A new text for a label on a plate: the plate stays centred on the text.
void setPlatedText(engine::Label& label, const std::string& text) {
    label.setString(text);
    if (auto plate = label.getChildByName(kPlateName))
        plate->setPosition(label.getContentSize().width / 2, label.getContentSize().height / 2);
}

AnimationController::MainMenuFactory& mainMenuFactory() {
    static AnimationController::MainMenuFactory factory;
    return factory;
}

void playEffect(const std::string& file, float pitch = 1.f) {
    engine::Audio::shared().playEffect(file, false, pitch, 0.f, 1.f);
}

std::string languageString() { return GameStore::languageStr(); }

// A call-back action that reaches the controller only while it still exists, so a step left on a
// node that outlives the controller does nothing.
template <class F>
engine::ActionPtr callOn(AnimationController* self, F fn) {
    std::weak_ptr<engine::Node> weak = self->weak_from_this();
    return act::call([weak, fn]() {
        if (auto node = weak.lock()) fn(static_cast<AnimationController&>(*node));
    });
}

// A node's own actions hold it only weakly, so a node is never kept alive by its own steps.
template <class T, class F>
engine::ActionPtr callOnWith(AnimationController* self, const std::shared_ptr<T>& node, F fn) {
    std::weak_ptr<T> weakNode = node;
    return callOn(self, [weakNode, fn](AnimationController& c) {
        if (auto n = weakNode.lock()) fn(c, n);
    });
}

// Plays a layout's timeline once on its node and calls `done` with the node at the last frame.
// Without a timeline nothing would ever end the effect, so the node is not shown at all.
bool playOnce(AnimationController* self, const engine::NodePtr& node, const std::string& file,
              void (AnimationController::*done)(engine::NodePtr)) {
    engine::TimelinePtr timeline = engine::Layout::loadTimeline(file);
    if (!timeline) return false;
    std::weak_ptr<engine::Node> weakSelf = self->weak_from_this();
    std::weak_ptr<engine::Node> weakNode = node;
    timeline->setLastFrameCallFunc([weakSelf, weakNode, done]() {
        auto c = weakSelf.lock();
        auto n = weakNode.lock();
        if (c && n) (static_cast<AnimationController&>(*c).*done)(n);
    });
    node->runAction(timeline);
    timeline->play(0, false);
    return true;
}

void addFrame(const engine::SpritePtr& picture) {
    engine::SpritePtr frame = engine::Sprite::create(kFrameFile);
    frame->setAnchorPoint({0.f, 0.f});
    frame->setPosition(-2.f, 0.f);
    picture->addChild(frame);
}

bool inGrid(int row, int col) {
    return row >= 0 && row < rules::kRows && col >= 0 && col < rules::kCols;
}

void showPictureAt(const MahjongBoard& grid, int row, int col) {
    if (!inGrid(row, col)) return;
    const MahjongPtr& cell = grid[row][col];
    if (cell && cell->sprite) cell->sprite->setVisible(true);
}

}  // namespace

void AnimationController::setMainMenuSceneFactory(MainMenuFactory factory) {
    mainMenuFactory() = std::move(factory);
}

AnimationController::AnimationController() {
    visibleSize = engine::Director::shared().getVisibleSize();
    language = GameStore::language();
    fontName = GameTexts::fontFor(language);
    touchShield = engine::Button::create(kShieldPicture);
    touchShield->setAnchorPoint({0.5f, 0.5f});
    touchShield->setScale(visibleSize.height);
    touchShield->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    touchShield->setVisible(false);
    addChild(touchShield);
    setLocalZOrder(1);
}

AnimationController::~AnimationController() = default;

std::vector<std::string> AnimationController::effectPictures() {
    std::vector<std::string> pictures = {kPlatePicture, kFrameFile, kShieldPicture};
    for (const char* layout : {kClearEffectFile, kFireworkFile, kHammerFile}) {
        const std::vector<std::string> shown = engine::Layout::pictures(layout);
        pictures.insert(pictures.end(), shown.begin(), shown.end());
    }
    for (const char* text : {kGoodText, kCoolText, kGreatText, kPassText})
        pictures.push_back(text + languageString() + ".png");
    return pictures;
}

std::shared_ptr<AnimationController> AnimationController::create() {
    return std::make_shared<AnimationController>();
}

const GameTexts& AnimationController::texts() const { return GameTexts::forLanguage(language); }

std::string AnimationController::bonusText(int bonus) const {
    return GameTexts::format(texts().bonus, bonus);
}

std::string AnimationController::remainText(int remaining) const {
    return GameTexts::format(texts().remaining, remaining);
}

// ---------------------------------------------------------------- stage opening

void AnimationController::animStart(const MahjongBoard& grid) {
    touchShield->setVisible(true);
    const rules::Game game = GameStore::loadGame();
    const int stage = game.stage;
    const int target = game.target();
    std::string stageText = texts().stageCaption + std::to_string(stage);
    std::string targetText = texts().targetCaption + std::to_string(target);

    float w = visibleSize.width, h = visibleSize.height;
    engine::LabelPtr stageLabel = engine::Label::create(stageText, fontName, 60);
    stageLabel->setPosition(w, h / 2 + 100);
    addChild(stageLabel);
    engine::LabelPtr targetLabel = engine::Label::create(targetText, fontName, 40);
    targetLabel->setPosition(w, h / 2);
    addChild(targetLabel);

    animStartLabel(stageLabel, false, grid);
    animStartLabel(targetLabel, true, grid);
    for (const auto& row : grid)
        for (const MahjongPtr& tile : row)
            if (tile && tile->sprite) tile->sprite->setVisible(false);
}

void AnimationController::animStartLabel(engine::LabelPtr label, bool last, const MahjongBoard& grid) {
    float y = label->getPositionY();
    const MahjongBoard* board = &grid;
    label->runAction(act::sequence({
        act::easeQuarticOut(act::moveTo(timing::kOpeningSlideIn, {visibleSize.width / 2, y})),
        act::wait(timing::kOpeningHold),
        act::easeQuarticIn(act::moveTo(timing::kOpeningSlideOut, {0.f, y})),
        callOnWith(this, label, [last, board](AnimationController& c, const engine::LabelPtr& l) {
            c.animStartLabelCall(l, last, *board);
        }),
    }));
}

void AnimationController::animStartLabelCall(engine::LabelPtr label, bool last, const MahjongBoard& grid) {
    label->removeFromParent();
    if (last) animStartMahjongs(grid);
}

void AnimationController::animStartMahjongs(const MahjongBoard& grid) {
    float offsets[rules::kCols];
    for (float& offset : offsets) offset = engine::Random::effects().floatIn(0.f, 0.05f);
    landedCount = 0;
    for (int row = 0; row < rules::kRows; ++row)
        for (int col = 0; col < rules::kCols; ++col)
            animStartMahjongsMove(grid[row][col], offsets[col] + static_cast<float>(row) * 0.05f);
    for (int k = 0; k < 10; ++k) {
        runAction(act::sequence({
            act::wait(0.5f + static_cast<float>(k) * 0.05f),
            callOn(this, [](AnimationController& c) { c.animStartMusicFunc(); }),
        }));
    }
}

void AnimationController::animStartMahjongsMove(const MahjongPtr& tile, float delay) {
    if (!tile || !tile->isAlive || !tile->sprite) {
        countLandedCell();
        return;
    }
    const engine::SpritePtr& picture = tile->sprite;
    Vec2 cell = picture->getPosition();
    picture->setPositionY(cell.y + visibleSize.height);
    picture->setVisible(true);
    picture->runAction(act::sequence({
        act::wait(delay),
        act::moveTo(0.4f, cell),
        callOn(this, [](AnimationController& c) { c.animStartMahjongsMoveCall(); }),
    }));
}

void AnimationController::animStartMahjongsMoveCall() { countLandedCell(); }

// Empty cells count at once, live ones when they land: the shield drops with the last cell, also
// on a board that holds no live tile at all.
void AnimationController::countLandedCell() {
    ++landedCount;
    if (landedCount == kBoardCells) touchShield->setVisible(false);
}

void AnimationController::animStartMusicFunc() { playEffect("Music/landing.mp3"); }

// ---------------------------------------------------------------- clear effects

float AnimationController::animClearMahjong(MahjongList tiles, int limit) {
    const int count = static_cast<int>(tiles.size());
    const bool stageEnd = limit == kStageEndLimit;
    const float interval = stageEnd ? timing::kStageEndClearStep : timing::kClearStep;
    if (stageEnd) {
        // Labels left from an earlier stage end would otherwise stay on screen with no reference.
        animClearBonusLabelRemove();
        float w = visibleSize.width, h = visibleSize.height;
        bonusLabel = engine::Label::create(bonusText(ScoreManager::getBonusScore(count, rules::kBonusBase)), fontName, 50);
        bonusLabel->setPosition(w / 2, 0.6f * h);
        putOnPlate(*bonusLabel, bonusText(rules::kBonusBase));
        addChild(bonusLabel);
        remainLabel = engine::Label::create(remainText(count), fontName, 38);
        remainLabel->setPosition(w / 2, 0.545f * h);
        putOnPlate(*remainLabel, remainText(rules::kCells));
        addChild(remainLabel);
    }
    float delay = 0.f;
    for (int i = 0; i < count; ++i) {
        delay = static_cast<float>(i) * interval;
        animClearDelay(tiles, delay, i, true, !stageEnd);
        if (stageEnd) animClearBonusDelay(i, delay);
        if (i >= limit - 1) {
            for (int j = i + 1; j < count; ++j) animClearDelay(tiles, delay, j, false, false);
            break;
        }
    }
    return delay;
}

float AnimationController::getAnimClearMahjongDelay(int count, int limit, bool stageEnd) {
    if (count <= 0 || limit <= 0) return 0.f;
    return static_cast<float>(std::min(count, limit) - 1) * (stageEnd ? timing::kStageEndClearStep : timing::kClearStep);
}

void AnimationController::animClearDelay(MahjongList tiles, float delay, int index, bool withSound,
                                         bool rising) {
    engine::SpritePtr picture = tiles[index]->sprite;
    if (!picture) return;
    picture->runAction(act::sequence({
        act::wait(delay),
        callOn(this, [tiles, index, withSound, rising](AnimationController& c) {
            c.animClearDelayFunc(tiles, index, withSound, rising);
        }),
    }));
}

void AnimationController::animClearDelayFunc(MahjongList tiles, int index, bool withSound, bool rising) {
    const engine::SpritePtr& picture = tiles[index]->sprite;
    engine::Node* boardManager = getParent();
    engine::Node* screenLayer = boardManager ? boardManager->getParent() : nullptr;
    if (screenLayer) {
        engine::NodePtr effect = engine::Layout::load(kClearEffectFile);
        effect->setScale(1.f);
        if (playOnce(this, effect, kClearEffectFile, &AnimationController::animClearActCall)) {
            screenLayer->addChild(effect);
            // The board may stand off the screen's origin (a resized window): place it as drawn.
            effect->setPosition(picture->getPosition() + boardManager->getPosition());
        }
    }
    if (withSound) playEffect("Music/clear.mp3", rising ? 0.9f + 0.15f * static_cast<float>(index) : 1.f);
    picture->removeFromParent();
}

void AnimationController::animClearActCall(engine::NodePtr node) { node->removeFromParent(); }

void AnimationController::animScoreFly(int count, Vec2 from, Vec2 to) {
    char text[20];
    std::snprintf(text, sizeof text, "%d", ScoreManager::getScore(count));
    engine::LabelPtr total = engine::Label::create(text, fontName, 100);
    total->setPosition(from);
    addChild(total);
    auto flyDone = [](AnimationController& c, const engine::LabelPtr& l) { c.animScoreFlyCall(l); };
    total->runAction(act::sequence({
        act::moveBy(0.1f, {0.f, 200.f}),
        act::scaleTo(0.5f, 0.7f),
        act::fadeOut(0.5f),
        callOnWith(this, total, flyDone),
    }));

    Vec2 target(visibleSize.width / 2, to.y + 15.f);
    for (int i = 0; i < count; ++i) {
        float delay = 0.15f * static_cast<float>(i);
        if (i > 8) i = count - 1;  // the tenth label stands for the rest of a large group
        std::snprintf(text, sizeof text, "%d", 10 * i + 5);
        engine::LabelPtr label = engine::Label::create(text, fontName, 60);
        label->setPosition(from);
        addChild(label);
        label->setVisible(false);
        label->runAction(act::sequence({
            act::wait(delay),
            callOnWith(this, label, [](AnimationController& c, const engine::LabelPtr& l) {
                c.animScoreFlyDelay(l);
            }),
            act::spawn({act::easeOut(act::moveTo(1.f, target), 7.f), act::scaleTo(1.f, 0.5f)}),
            callOnWith(this, label, flyDone),
        }));
    }
}

void AnimationController::animScoreFlyDelay(engine::LabelPtr label) { label->setVisible(true); }

void AnimationController::animScoreFlyCall(engine::LabelPtr label) { label->removeFromParent(); }

void AnimationController::animGood(int count) {
    if (count < rules::kPraiseFrom) return;
    const char* prefix = count <= 6 ? kGoodText : count <= 8 ? kCoolText : kGreatText;
    char file[50];
    std::snprintf(file, sizeof file, "%s%s.png", prefix, languageString().c_str());
    engine::SpritePtr picture = engine::Sprite::create(file);
    picture->setPosition(visibleSize.width / 2, 0.75f * visibleSize.height);
    picture->setScale(1.5f);
    addChild(picture);
    picture->runAction(act::sequence({
        act::scaleTo(0.2f, 0.8f),
        act::blink(0.5f, 3),
        callOnWith(this, picture, [](AnimationController& c, const engine::SpritePtr& p) { c.funcGoodBlink(p); }),
        act::wait(0.5f),
        act::fadeOut(1.f),
        callOnWith(this, picture, [](AnimationController& c, const engine::SpritePtr& p) { c.funcGoodFade(p); }),
    }));
    playEffect("Music/cheers.mp3");
    playEffect("Music/applause.mp3");
    animFire(10);
}

void AnimationController::funcGoodBlink(engine::SpritePtr sprite) { sprite->setVisible(true); }

void AnimationController::funcGoodFade(engine::SpritePtr sprite) { sprite->removeFromParent(); }

void AnimationController::animFire(int count) {
    for (int k = 0; k < count; ++k) {
        float wait = k == 0 ? 0.f : engine::Random::effects().floatIn(0.f, 4.f);
        runAction(act::sequence({
            act::wait(wait),
            callOn(this, [](AnimationController& c) { c.delayAnimFire(); }),
        }));
    }
}

void AnimationController::delayAnimFire() {
    engine::Random& random = engine::Random::effects();
    float w = visibleSize.width, h = visibleSize.height;
    float x = random.floatIn(0.2f * w, 0.8f * w);
    float y = random.floatIn(0.3f * h, 0.8f * h);
    float scale = random.floatIn(0.8f, 1.5f);
    auto channel = [&random] { return static_cast<uint8_t>(random.floatIn(0.f, 255.f)); };
    uint8_t r = channel();
    uint8_t g = channel();
    uint8_t b = channel();

    engine::Node* boardManager = getParent();
    if (boardManager) {
        engine::NodePtr firework = engine::Layout::load(kFireworkFile);
        if (playOnce(this, firework, kFireworkFile, &AnimationController::funcFireAct)) {
            boardManager->addChild(firework);
            firework->setLocalZOrder(-1);
            firework->setPosition(x, y);
            firework->setScale(scale);
            firework->setColor({r, g, b});
        }
    }
    char file[50];
    std::snprintf(file, sizeof file, "Music/fire%d.mp3", random.intIn(1, 3));
    playEffect(file);
}

void AnimationController::funcFireAct(engine::NodePtr node) { node->removeFromParent(); }

void AnimationController::animBlink(MahjongList tiles) {
    for (const MahjongPtr& tile : tiles) {
        if (!tile->sprite) continue;
        tile->sprite->runAction(act::sequence({
            act::blink(timing::kBlink, 5),
            callOnWith(this, tile->sprite, [](AnimationController& c, const engine::SpritePtr& p) { c.funcBlink(p); }),
        }));
    }
}

void AnimationController::funcBlink(engine::SpritePtr sprite) { sprite->setVisible(true); }

// ---------------------------------------------------------------- fall and shift

void AnimationController::animMoveDown(MahjongList falling, MahjongList shifting, const MahjongBoard& grid) {
    if (falling.empty()) return;
    const float u = falling.front()->sprite->getContentSize().height;
    const MahjongBoard* board = &grid;
    for (size_t i = 0; i < falling.size(); ++i) {
        const MahjongPtr& tile = falling[i];
        const bool last = i + 1 == falling.size();
        tile->sprite->runAction(act::sequence({
            act::moveBy(timing::kFallHop, {0.f, 0.4f * u}),
            act::moveBy(timing::kFallDrop, {0.f, -u * static_cast<float>(tile->moveCount)}),
            callOn(this, [shifting, tile, last, board](AnimationController& c) {
                c.moveByDownCall(shifting, tile, last, *board);
            }),
        }));
    }
}

void AnimationController::moveByDownCall(MahjongList shifting, MahjongPtr tile, bool last,
                                         const MahjongBoard& grid) {
    const int row = tile->row - tile->moveCount;
    const int col = tile->col;
    tile->sprite->removeFromParent();
    // A cell that a shift starts from stays hidden here: its record may be the final one of a tile
    // still to shift into it.
    if (shifting.empty() || !isRowAndColInMahjongVector(row, col, shifting)) showPictureAt(grid, row, col);
    if (last) {
        for (const MahjongPtr& moving : shifting)
            if (moving->sprite) moving->sprite->setVisible(true);
        playEffect("Music/landing.mp3");
    }
}

bool AnimationController::isRowAndColInMahjongVector(int row, int col, const MahjongList& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const MahjongPtr& m) { return m->row == row && m->col == col; });
}

void AnimationController::animMoveLeft(MahjongList shifting, const MahjongBoard& grid) {
    if (shifting.empty()) return;
    const float u = shifting.front()->sprite->getContentSize().width;
    const MahjongBoard* board = &grid;
    for (const MahjongPtr& tile : shifting) {
        tile->sprite->runAction(act::sequence({
            act::moveBy(timing::kShift, {-u * static_cast<float>(tile->moveCount), 0.f}),
            callOn(this, [tile, board](AnimationController& c) { c.moveByLeftCall(tile, *board); }),
        }));
    }
}

void AnimationController::moveByLeftCall(MahjongPtr tile, const MahjongBoard& grid) {
    tile->sprite->removeFromParent();
    showPictureAt(grid, tile->row, tile->col - tile->moveCount);
}

// ---------------------------------------------------------------- stage end and bonus

void AnimationController::animPass() {
    if (isPassShown || !GameStore::loadGame().reachedTarget()) return;

    float w = visibleSize.width, h = visibleSize.height;
    passSprite = engine::Sprite::create(kPassText + languageString() + ".png");
    addChild(passSprite);
    passSprite->setPosition(w / 2, 0.7f * h);
    passSprite->setScale(1.5f);
    passSprite->runAction(act::sequence({
        act::spawn({act::scaleTo(0.2f, 1.f), act::rotateBy(0.2f, 360.f)}),
        act::wait(0.5f),
        act::spawn({act::scaleTo(0.3f, 0.3f), act::moveTo(0.3f, {0.88f * w, 0.8f * h})}),
    }));
    isPassShown = true;
    animFire(10);
    playEffect("Music/applause1.mp3");
}

void AnimationController::animPassRemove() {
    if (!passSprite) return;
    passSprite->removeFromParent();
    passSprite.reset();
}

void AnimationController::animClearBonusDelay(int index, float delay) {
    const int count = index + 1;
    if (count > kStageEndLimit || !bonusLabel) return;
    bonusLabel->runAction(act::sequence({
        act::wait(delay),
        callOn(this, [count](AnimationController& c) { c.animClearBonusDelayFunc(count); }),
        act::scaleBy(0.05f, 1.15f),
        act::scaleBy(0.05f, 1.15f)->reverse(),
    }));
}

void AnimationController::animClearBonusDelayFunc(int count) {
    if (bonusLabel)
        setPlatedText(*bonusLabel,
                      bonusText(ScoreManager::getBonusScore(count, rules::kBonusBase)));
}

void AnimationController::animBonus(int scoreBeforeBonus, ScoreManager* scores, int remaining) {
    if (!bonusLabel) return;
    bonusLabel->runAction(act::sequence({
        act::spawn({act::moveBy(timing::kBonusLift, {0.f, 0.17f * visibleSize.height}),
                    act::scaleTo(timing::kBonusLift, 0.9f)}),
        callOn(this, [scoreBeforeBonus, scores, remaining](AnimationController& c) {
            c.funcAddBonus(scoreBeforeBonus, scores, remaining);
        }),
    }));
}

void AnimationController::funcAddBonus(int scoreBeforeBonus, ScoreManager* scores, int remaining) {
    const int bonus = ScoreManager::getBonusScore(remaining, rules::kBonusBase);
    if (scores) scores->animAddScore(scoreBeforeBonus, bonus);
    animBonusMinus(bonus);
}

void AnimationController::animBonusMinus(int bonus) {
    if (!bonusLabel) return;
    float value = static_cast<float>(bonus);
    const float step = -static_cast<float>(bonus) / kCountDownSteps;
    for (int k = 0; k < kCountDownSteps; ++k) {
        bonusLabel->runAction(act::sequence({
            act::wait(timing::kBonusCountStep * static_cast<float>(k)),
            callOn(this, [value, step](AnimationController& c) { c.funcBonusMinus(value, step); }),
        }));
        value += step;
    }
}

void AnimationController::funcBonusMinus(float value, float step) {
    if (bonusLabel) setPlatedText(*bonusLabel, bonusText(static_cast<int>(value + step)));
    playEffect("Music/clear.mp3");
}

void AnimationController::animClearBonusLabelRemove() {
    if (!bonusLabel) return;
    bonusLabel->removeFromParent();
    if (remainLabel) remainLabel->removeFromParent();
    bonusLabel.reset();
    remainLabel.reset();
}

// ---------------------------------------------------------------- leaving, tools

void AnimationController::animOver(engine::NodePtr textOver) {
    touchShield->setVisible(true);
    textOver->setPositionY(visibleSize.height);
    textOver->runAction(act::sequence({
        act::easeBounceOut(act::moveBy(1.5f, {0.f, -0.4f * visibleSize.height})),
        act::wait(1.5f),
        callOn(this, [](AnimationController& c) { c.animOverFunc(); }),
    }));
}

void AnimationController::animOverFunc() {
    if (!mainMenuFactory()) {
        engine::logWarning("no main menu scene registered, staying on the game screen");
        return;
    }
    engine::Director::shared().replaceScene(mainMenuFactory()(), engine::Transition::crossFade(0.5f));
}

void AnimationController::animToolDice(std::vector<engine::SpritePtr> oldPictures, MahjongList tiles) {
    // Only the end of a shrink lowers the shield, so with nothing to shrink it is not raised.
    if (!oldPictures.empty()) touchShield->setVisible(true);
    for (const engine::SpritePtr& picture : oldPictures) {
        picture->runAction(act::sequence({
            act::scaleTo(timing::kShuffleShrink, 0.f),
            callOnWith(this, picture, [](AnimationController& c, const engine::SpritePtr& p) { c.funcDiceIn(p); }),
        }));
    }
    for (const MahjongPtr& tile : tiles) {
        if (!tile->sprite) continue;
        tile->sprite->runAction(act::sequence({act::wait(timing::kShuffleShrink), act::scaleTo(timing::kShuffleGrow, 1.f)}));
    }
}

void AnimationController::funcDiceIn(engine::SpritePtr picture) {
    picture->removeFromParent();
    touchShield->setVisible(false);
}

void AnimationController::animHammer(engine::NodePtr button) {
    button->runAction(act::repeatForever(
        act::sequence({act::scaleBy(1.f, 1.5f), act::scaleBy(1.f, 1.5f)->reverse()})));
}

void AnimationController::animHammerStop(engine::NodePtr button) {
    button->stopAllActions();
    button->setScale(1.f);
}

void AnimationController::animHammerAct(engine::SpritePtr picture) {
    // An earlier hammer node that was never stopped would otherwise loop on with no reference.
    if (hammerNode) hammerNode->removeFromParent();
    hammerNode = engine::Layout::load(kHammerFile);
    addChild(hammerNode);
    hammerNode->setPosition(picture->getPosition());
    if (engine::TimelinePtr timeline = engine::Layout::loadTimeline(kHammerFile)) {
        hammerNode->runAction(timeline);
        timeline->play(0, true);
    }
    addFrame(picture);
}

void AnimationController::animHammerActStop(engine::SpritePtr picture) {
    if (!hammerNode) return;
    hammerNode->removeFromParent();
    hammerNode.reset();
    picture->removeAllChildren();
}

// ---------------------------------------------------------------- selection feedback and hint

void AnimationController::animFrame(MahjongList group) {
    if (group.size() < 2) return;
    for (const MahjongPtr& tile : group) {
        const engine::SpritePtr& picture = tile->sprite;
        addFrame(picture);
        engine::ActionPtr hop = act::moveBy(0.07f, {0.f, 0.1f * picture->getContentSize().height});
        picture->runAction(act::sequence({hop, hop->reverse()}));
    }
}

void AnimationController::animFrameCleanFrame(MahjongList group) {
    if (group.size() < 2) return;
    for (const MahjongPtr& tile : group) tile->sprite->removeAllChildren();
}

void AnimationController::animLabelClear(int count) {
    if (count < 1) return;
    const std::string text =
        GameTexts::format(texts().popsAndPoints, count, ScoreManager::getScore(count));
    clearLabel = engine::Label::create(text, fontName, 30);
    clearLabel->setPosition(visibleSize.width / 2, 0.8f * visibleSize.height);
    addChild(clearLabel);
    clearLabel->setScale(0.1f);
    clearLabel->runAction(act::sequence({act::scaleTo(0.13f, 1.f), act::wait(2.f), act::fadeOut(1.5f)}));
}

void AnimationController::animLabelRemove() {
    if (!clearLabel) return;
    clearLabel->removeFromParent();
    clearLabel.reset();
}

void AnimationController::animHint(MahjongList tiles) {
    hintMahjongs = std::move(tiles);
    // Arming a pending timer again does nothing: there is never a second one.
    std::weak_ptr<engine::Node> weak = weak_from_this();
    scheduleOnce([weak]() {
        if (auto node = weak.lock()) static_cast<AnimationController&>(*node).updateAnimHint(0.f);
    }, timing::kHintIdle, kHintTimer);
}

void AnimationController::updateAnimHint(float) {
    if (hintMahjongs.size() < 2) return;
    for (const MahjongPtr& tile : hintMahjongs) {
        tile->sprite->runAction(act::repeatForever(
            act::sequence({act::scaleBy(1.f, 0.8f), act::scaleBy(1.f, 0.8f)->reverse()})));
    }
}

void AnimationController::animStopHint() {
    unschedule(kHintTimer);
    if (hintMahjongs.size() < 2) return;
    for (const MahjongPtr& tile : hintMahjongs) {
        tile->sprite->stopAllActions();
        tile->sprite->setScale(1.f);
    }
}
