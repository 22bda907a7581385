// The board's animation service: every timed visual sequence on the board. It only draws and
// plays sounds; it never changes the board model.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/Mahjong.h"
#include "engine/core/Button.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"

class ScoreManager;
struct GameTexts;

class AnimationController : public engine::Node {
public:
    // Builds the main menu scene; registered at start-up, so that the return to the menu does not
    // depend on the menu's code.
    using MainMenuFactory = std::function<engine::ScenePtr()>;
    static void setMainMenuSceneFactory(MainMenuFactory factory);

    AnimationController();
    ~AnimationController() override;
    static std::shared_ptr<AnimationController> create();
    // The pictures the effects show in the player's language (clears, praise, the stage end,
    // fireworks, the hammer, the touch shield): the game scene keeps them, so that no effect
    // waits to decode one.
    static std::vector<std::string> effectPictures();

    // --- stage opening ---
    void animStart(const MahjongBoard& grid);
    void animStartLabel(engine::LabelPtr label, bool last, const MahjongBoard& grid);
    void animStartLabelCall(engine::LabelPtr label, bool last, const MahjongBoard& grid);
    void animStartMahjongs(const MahjongBoard& grid);
    void animStartMahjongsMove(const MahjongPtr& tile, float delay);
    void animStartMahjongsMoveCall();
    void animStartMusicFunc();

    // --- clear effects ---
    float animClearMahjong(MahjongList tiles, int limit);
    static float getAnimClearMahjongDelay(int count, int limit, bool stageEnd);
    void animClearDelay(MahjongList tiles, float delay, int index, bool withSound, bool rising);
    void animClearDelayFunc(MahjongList tiles, int index, bool withSound, bool rising);
    void animClearActCall(engine::NodePtr node);
    void animScoreFly(int count, engine::Vec2 from, engine::Vec2 to);
    void animScoreFlyDelay(engine::LabelPtr label);
    void animScoreFlyCall(engine::LabelPtr label);
    void animGood(int count);
    void funcGoodBlink(engine::SpritePtr sprite);
    void funcGoodFade(engine::SpritePtr sprite);
    void animFire(int count);
    void delayAnimFire();
    void funcFireAct(engine::NodePtr node);
    void animBlink(MahjongList tiles);
    void funcBlink(engine::SpritePtr sprite);

    // --- fall and shift ---
    void animMoveDown(MahjongList falling, MahjongList shifting, const MahjongBoard& grid);
    void moveByDownCall(MahjongList shifting, MahjongPtr tile, bool last, const MahjongBoard& grid);
    static bool isRowAndColInMahjongVector(int row, int col, const MahjongList& list);
    void animMoveLeft(MahjongList shifting, const MahjongBoard& grid);
    void moveByLeftCall(MahjongPtr tile, const MahjongBoard& grid);

    // --- stage end, bonus, tools ---
    void animPass();
    void animPassRemove();
    void animClearBonusDelay(int index, float delay);
    void animClearBonusDelayFunc(int count);
    void animBonus(int scoreBeforeBonus, ScoreManager* scores, int remaining);
    void funcAddBonus(int scoreBeforeBonus, ScoreManager* scores, int remaining);
    void animBonusMinus(int bonus);
    void funcBonusMinus(float value, float step);
    void animClearBonusLabelRemove();
    void animOver(engine::NodePtr textOver);
    void animOverFunc();
    void animToolDice(std::vector<engine::SpritePtr> oldPictures, MahjongList tiles);
    void funcDiceIn(engine::SpritePtr picture);
    void animHammer(engine::NodePtr button);
    void animHammerStop(engine::NodePtr button);
    void animHammerAct(engine::SpritePtr picture);
    void animHammerActStop(engine::SpritePtr picture);

    // --- selection feedback and hint ---
    void animFrame(MahjongList group);
    void animFrameCleanFrame(MahjongList group);
    void animLabelClear(int count);
    void animLabelRemove();
    void animHint(MahjongList tiles);
    void updateAnimHint(float elapsed);
    void animStopHint();

    // --- fields ---
    engine::NodePtr hammerNode;
    bool isPassShown = false;
    engine::Size visibleSize;
    std::string fontName;
    int language = 0;
    engine::ButtonPtr touchShield;
    int landedCount = 0;
    engine::LabelPtr clearLabel;
    engine::SpritePtr passSprite;
    engine::LabelPtr bonusLabel;
    engine::LabelPtr remainLabel;
    MahjongList hintMahjongs;

private:
    // The texts of the controller's language.
    const GameTexts& texts() const;
    std::string bonusText(int bonus) const;
    std::string remainText(int remaining) const;
    void countLandedCell();
};
