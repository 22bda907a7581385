// The board's animation service: stage opening, clear effects, fall and shift, stage end, tools,
// selection feedback and the idle hint.
#include "animation/AnimationController.h"

#include <algorithm>

#include "board/ScoreManager.h"

namespace {
AnimationController::MainMenuFactory& mainMenuFactory() {
    static AnimationController::MainMenuFactory factory;
    return factory;
}
}  // namespace

void AnimationController::setMainMenuSceneFactory(MainMenuFactory factory) {
    mainMenuFactory() = std::move(factory);
}

AnimationController::AnimationController() = default;
AnimationController::~AnimationController() = default;

std::shared_ptr<AnimationController> AnimationController::create() {
    return std::make_shared<AnimationController>();
}

void AnimationController::animStart(const MahjongBoard&) {}
void AnimationController::animStartLabel(engine::LabelPtr, bool, const MahjongBoard&) {}
void AnimationController::animStartLabelCall(engine::LabelPtr, bool, const MahjongBoard&) {}
void AnimationController::animStartMahjongs(const MahjongBoard&) {}
void AnimationController::animStartMahjongsMove(const MahjongPtr&, float) {}
void AnimationController::animStartMahjongsMoveCall() {}
void AnimationController::animStartMusicFunc() {}

float AnimationController::animClearMahjong(MahjongList tiles, int limit) {
    return getAnimClearMahjongDelay(static_cast<int>(tiles.size()), limit, limit == 10);
}

float AnimationController::getAnimClearMahjongDelay(int count, int limit, bool stageEnd) {
    if (count <= 0 || limit <= 0) return 0.f;
    return static_cast<float>(std::min(count, limit) - 1) * (stageEnd ? 0.2f : 0.1f);
}

void AnimationController::animClearDelay(MahjongList, float, int, bool, bool) {}
void AnimationController::animClearDelayFunc(MahjongList, int, bool, bool) {}
void AnimationController::animClearActCall(engine::NodePtr) {}
void AnimationController::animScoreFly(int, engine::Vec2, engine::Vec2) {}
void AnimationController::animScoreFlyDelay(engine::LabelPtr) {}
void AnimationController::animScoreFlyCall(engine::LabelPtr) {}
void AnimationController::animGood(int) {}
void AnimationController::funcGoodBlink(engine::SpritePtr) {}
void AnimationController::funcGoodFade(engine::SpritePtr) {}
void AnimationController::animFire(int) {}
void AnimationController::delayAnimFire() {}
void AnimationController::funcFireAct(engine::NodePtr) {}
void AnimationController::animBlink(MahjongList) {}
void AnimationController::funcBlink(engine::SpritePtr) {}

void AnimationController::animMoveDown(MahjongList, MahjongList, const MahjongBoard&) {}
void AnimationController::moveByDownCall(MahjongList, MahjongPtr, bool, const MahjongBoard&) {}
bool AnimationController::isRowAndColInMahjongVector(int row, int col, const MahjongList& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const MahjongPtr& m) { return m->row == row && m->col == col; });
}
void AnimationController::animMoveLeft(MahjongList, const MahjongBoard&) {}
void AnimationController::moveByLeftCall(MahjongPtr, const MahjongBoard&) {}

void AnimationController::animPass() {}
void AnimationController::animPassRemove() {}
void AnimationController::animClearBonusDelay(int, float) {}
void AnimationController::animClearBonusDelayFunc(int) {}
void AnimationController::animBonus(int, ScoreManager*, int) {}
void AnimationController::funcAddBonus(int, ScoreManager*, int) {}
void AnimationController::animBonusMinus(int) {}
void AnimationController::funcBonusMinus(float, float) {}
void AnimationController::animClearBonusLabelRemove() {}
void AnimationController::animOver(engine::NodePtr) {}
void AnimationController::animOverFunc() {}
void AnimationController::animToolDice(std::vector<engine::SpritePtr>, MahjongList) {}
void AnimationController::funcDiceIn(engine::SpritePtr) {}
void AnimationController::animHammer(engine::NodePtr) {}
void AnimationController::animHammerStop(engine::NodePtr) {}
void AnimationController::animHammerAct(engine::SpritePtr) {}
void AnimationController::animHammerActStop(engine::SpritePtr) {}

void AnimationController::animFrame(MahjongList) {}
void AnimationController::animFrameCleanFrame(MahjongList) {}
void AnimationController::animLabelClear(int) {}
void AnimationController::animLabelRemove() {}
void AnimationController::animHint(MahjongList) {}
void AnimationController::updateAnimHint(float) {}
void AnimationController::animStopHint() {}
