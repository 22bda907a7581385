// The board service of the game screen: the 10 x 10 grid of tile records and their pictures. The
// rules core (`play`) decides every move; the manager stores its outcome, mirrors it in the
// records and schedules the animations that show it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/Mahjong.h"
#include "board/rules/Play.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"

class AnimationController;
class ScoreManager;
class MahjongManager;
using MahjongManagerPtr = std::shared_ptr<MahjongManager>;

class MahjongManager : public engine::Node {
public:
    MahjongManager(engine::Node* layer, engine::LabelPtr scoreLabel, engine::LabelPtr stageLabel,
                   engine::LabelPtr targetLabel, engine::NodePtr layerContinue);
    ~MahjongManager() override;
    static MahjongManagerPtr create(engine::Node* layer, engine::LabelPtr scoreLabel,
                                    engine::LabelPtr stageLabel, engine::LabelPtr targetLabel,
                                    engine::NodePtr layerContinue);

    // --- dealing and building ---
    void initMahjongTexture();
    // Deals a new board from the deal stream and stores it.
    static void shuffleMahjongData();
    // The pictures of the tiles, of every kind.
    static std::vector<std::string> tilePictures();
    // A new game: its first board dealt and stored with the numbers a new game starts from.
    static void newGame();
    // Builds the stored board (a missing or unusable one is dealt anew) and starts the stage:
    // with the opening when isNewStage, at once otherwise. A board without a move is replaced
    // by a new deal, shown at once.
    void initMahjongs(bool isNewStage);
    MahjongPtr createMahjong(int kind, int row, int col);
    void delayTimeFunc(std::function<void()> callback, float delay);
    // Called whenever initMahjongs has opened a board (the screen puts its keyboard cursor back).
    std::function<void()> onBoardOpened;
    void funcHint();

    // --- play: a touch, a key press or a tool, decided by the rules, stored and shown ---
    int whichMahjongTouched(const engine::Vec2& point) const;
    // A tap on a cell (row × 10 + col; -1 off the tiles) in the stored tap mode, refused while
    // the board is busy: the old selection's frames and points go, the hint restarts, a group
    // found is framed with its points, a confirmed one (or the hammered tile) is cleared.
    rules::Tap tapCell(int cell);
    // Arms or disarms the hammer.
    rules::HammerPress pressHammer();
    // The dice: paid for, shuffled and shown.
    rules::Shuffle toolShuffle();
    // A paid continue after a lost stage; the stage itself starts with initMahjongs(true).
    rules::Retry retryLostStage();
    // The tile the hammer's demonstration runs on.
    MahjongPtr getHammerMah();

    // --- showing a clear and the collapse ---
    void startClearMahjongs(const rules::Clear& clear);
    void funcGood(int count);
    void funcCanTouch(bool over);
    // Moves the records of `list` (a fall, horizontal 0, or a shift, 1): each leaves its cell,
    // and a new record with a hidden picture takes the destination.
    void moveMahjongs(const MahjongList& list, int horizontal);
    void funcMoveDown();
    void funcMoveLeft();

    // --- stage end ---
    void whenOver(float delay, int scoreBeforeBonus);
    void funcBlink(MahjongList tiles);
    void funcGameOver();
    void funcFire();
    void funcBonus(int score);
    void funcGameOverAfter();

    // --- helpers ---
    // The record grid as board text: each live tile's kind, '9' elsewhere.
    std::string boardText() const;
    // Screen position of the centre of a cell.
    engine::Vec2 cellCentre(int row, int col) const;
    // The records in the given cells, in order.
    MahjongList recordsAt(const rules::CellList& cells) const;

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
    // The visible width the board is laid out in, taken at construction; the screen keeps this
    // frame centred when the window changes size.
    float boardViewWidth = 0.f;
    int minCol = 0, maxCol = 0;
    MahjongList remainMahjongs;
    MahjongList shuffleMahjongs;
    std::vector<engine::SpritePtr> shuffleSprites;
    std::string mahjongData;
    // The rules of this board: the board, the game's numbers (read afresh from the store before
    // every action) and the player's selection, tap count and hammer.
    rules::Play play;

private:
    // The stored board, or a new deal (stored, one log line) when it is missing or unusable.
    rules::Board storedBoardOrDeal();
    // Takes the pictures of the records now in the grid out of the scene and builds the grid of
    // `play`'s board.
    void buildRecords();
    // After a clear or a shuffle: the hint and the remaining tiles, and the stage end when it came.
    void takeMoveTest(const rules::AfterMove& after);
    // A move's values: the board (the next deal after a stage end), the score when it scored and,
    // when the stage ended, its result.
    void storeMove(const rules::AfterMove& after, bool scored);
    // The records leaving the moves' cells, each with its distance to go.
    MahjongList movingRecords(const rules::MoveList& moves) const;
};
