// The board service of the game screen: the 10 x 10 grid and every rule played on it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "board/Mahjong.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"

class AnimationController;
class ScoreManager;
class MahjongManager;
using MahjongManagerPtr = std::shared_ptr<MahjongManager>;

class MahjongManager : public engine::Node {
public:
    // Builds the screen that plays a stored game; registered at start-up by the game screen, so
    // that the board can restart its own screen without depending on it.
    using GameSceneFactory = std::function<engine::ScenePtr(bool isNewStage)>;
    static void setGameSceneFactory(GameSceneFactory factory);

    MahjongManager(engine::Node* layer, engine::LabelPtr scoreLabel, engine::LabelPtr stageLabel,
                   engine::LabelPtr targetLabel, engine::NodePtr layerContinue);
    ~MahjongManager() override;
    static MahjongManagerPtr create(engine::Node* layer, engine::LabelPtr scoreLabel,
                                    engine::LabelPtr stageLabel, engine::LabelPtr targetLabel,
                                    engine::NodePtr layerContinue);

    // --- board model, dealing, building ---
    void initMahjongTexture();
    static void shuffleMahjongData();
    void initMahjongs(bool isNewStage);
    MahjongPtr createMahjong(int kind, int row, int col);
    void delayTimeFunc(std::function<void()> callback, float delay);
    void funcHint();

    // --- groups and clearing ---
    int whichMahjongTouched(const engine::Vec2& point) const;
    MahjongList getSameMahjongs(const MahjongPtr& start, MahjongList* group, MahjongList* visited,
                                bool remember);
    void checkFourSides(const MahjongPtr& tile, MahjongList* group, MahjongList* visited);
    void checkUp(const MahjongPtr& tile, MahjongList* group, MahjongList* visited);
    void checkDown(const MahjongPtr& tile, MahjongList* group, MahjongList* visited);
    void checkLeft(const MahjongPtr& tile, MahjongList* group, MahjongList* visited);
    void checkRight(const MahjongPtr& tile, MahjongList* group, MahjongList* visited);
    static bool isInMahjongVector(const MahjongPtr& tile, const MahjongList& list);
    static bool isTowVectorSame(const MahjongList& first, const MahjongList& second);
    void startClearMahjongs();
    void funcGood(int count);
    void funcCanTouch(bool over);

    // --- collapse ---
    MahjongList getMoveDownMahjongs();
    MahjongList getMoveLeftMahjongs();
    void moveMahjongs(const MahjongList& list, int horizontal);
    void funcMoveDown();
    void funcMoveLeft();

    // --- stage end and saved board ---
    void deleteMahjongData(int row, int col);
    void saveMahjongData(int kind, int row, int col);
    bool isGameOver();
    void gameOverToDo();
    void whenOver(float delay, int scoreBeforeBonus);
    void funcBlink(MahjongList tiles);
    void funcGameOver();
    void funcFire();
    void funcBonus(int score);
    void funcGameOverAfter();

    // --- tools ---
    void toolShuffle();
    MahjongPtr getHammerMah();

    // --- helpers ---
    // The board model as board text: each live tile's kind, '9' elsewhere.
    std::string boardText() const;
    // True for exactly 100 characters of '0'..'4' and '9' that obey gravity and packing.
    static bool isUsableBoardText(const std::string& text);
    // Screen position of the centre of a cell.
    engine::Vec2 cellCentre(int row, int col) const;

    // --- fields (the game screen and the animation service read them directly) ---
    std::unique_ptr<ScoreManager> scoreManager;
    MahjongBoard board;
    bool canTouch = true;
    MahjongList moveDownMahjongs;
    MahjongList moveLeftMahjongs;
    MahjongList lastSameMahjongs;
    MahjongList sameMahjongs;
    MahjongList visitedMahjongs;
    MahjongList clearableMahjongs;
    std::shared_ptr<AnimationController> animController;
    engine::NodePtr layerContinue;
    engine::LabelPtr scoreLabel;
    engine::LabelPtr stageLabel;
    engine::LabelPtr targetLabel;
    float mahjongWidth = 0.f, mahjongHeight = 0.f;
    float originX = 0.f, originY = 0.f;
    int minCol = 0, maxCol = 0;
    MahjongList remainMahjongs;
    MahjongList shuffleMahjongs;
    std::vector<engine::SpritePtr> shuffleSprites;
    std::string mahjongData;

private:
    // The stored board text; a missing or unusable one is replaced by a new deal (one log line).
    std::string readBoardTextOrDeal();
    // Takes the pictures of the records now in the grid out of the scene before a rebuild.
    void removeBoardPictures();
    // A built board without a move: a new game screen on the new deal, or a rebuild in place.
    void restartWithNewDeal();
    // One step of the group search towards the neighbour cell (row, col).
    void checkNeighbour(const MahjongPtr& tile, int row, int col, MahjongList* group, MahjongList* visited);
};
