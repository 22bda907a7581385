// The board service of the game screen: the rules core decides, the manager stores the outcome,
// mirrors it in the tile records and schedules the animations that show it.
#include "board/MahjongManager.h"

#include <string>

#include "animation/AnimationController.h"
#include "board/GameStore.h"
#include "board/ScoreManager.h"
#include "board/rules/Rules.h"
#include "board/rules/Timings.h"
#include "engine/core/Actions.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"

namespace {

using rules::kCells;
using rules::kCols;
using rules::kEmptyChar;
using rules::kEmptyKind;
using rules::kKinds;
using rules::kRows;
namespace timing = rules::timing;
// Runs the board of the game screen: an action loads the numbers from GameStore, lets `play`
// decide, stores the outcome and then shows it. The record grid takes its final position at once,
// while the pictures catch up through timed callbacks, so the screen trails the data for a while.
// canTouch is false while a clear or a stage end is shown, and tapCell refuses taps during that
// time. A stage end runs from whenOver to funcGameOverAfter, which opens the next stage or shows
// layerContinue. initMahjongs has to run before any play, because it sets the tile size, the
// origin and the records.
constexpr float kOriginY = 166.75f;
// Also gives the tile size for the whole layout and the picture of empty cells, which have none of
// their own.
constexpr const char* kBasePicture = "SceneGame/mj0.png";

std::string pictureName(int kind) { return "SceneGame/mj" + std::to_string(kind) + ".png"; }

bool isLive(const MahjongPtr& m) { return m && m->isAlive; }

// Deals and shuffles draw from the deal stream only.
rules::RandomSource& deals() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static rules::RandomFrom<engine::Random> source(engine::Random::deals());
    return source;
}

void logMoveTest(const rules::MoveTest& test) {
    if (test.scannedAllColumns) engine::logDebug("over!");
}

}  // namespace

MahjongManager::MahjongManager(engine::Node* /*layer*/, engine::LabelPtr scoreLabel,
                               engine::LabelPtr stageLabel, engine::LabelPtr targetLabel,
                               engine::NodePtr layerContinue)
    : layerContinue(std::move(layerContinue)),
      scoreLabel(std::move(scoreLabel)),
      stageLabel(std::move(stageLabel)),
      targetLabel(std::move(targetLabel)) {
    canTouch = true;
    boardViewWidth = engine::Director::shared().getVisibleSize().width;
    animController = AnimationController::create();
    addChild(animController);
    // this-> is needed: the plain name is the constructor parameter, which has already been moved
    // from and is empty.
    scoreManager = std::make_unique<ScoreManager>(this->scoreLabel);
    initMahjongTexture();
}

// Defined here because destroying the unique_ptr needs the full ScoreManager type, which the
// header only declares.
MahjongManager::~MahjongManager() = default;

MahjongManagerPtr MahjongManager::create(engine::Node* layer, engine::LabelPtr scoreLabel,
                                         engine::LabelPtr stageLabel, engine::LabelPtr targetLabel,
                                         engine::NodePtr layerContinue) {
    return std::make_shared<MahjongManager>(layer, std::move(scoreLabel), std::move(stageLabel),
                                            std::move(targetLabel), std::move(layerContinue));
}

// ---------------------------------------------------------------------------------------------
// Dealing and building

void MahjongManager::initMahjongTexture() {
    for (const std::string& picture : tilePictures())
        engine::Resources::shared().imageSize(picture);
}

std::vector<std::string> MahjongManager::tilePictures() {
    std::vector<std::string> pictures;
    for (int kind = 0; kind < kKinds; ++kind) pictures.push_back(pictureName(kind));
    return pictures;
}

// Changes the store only; a board on screen stays as it is until initMahjongs reads the store
// again.
void MahjongManager::shuffleMahjongData() { GameStore::saveBoard(rules::Board::deal(deals())); }

// Works on a local Play, so a manager already on screen is not changed. The FlushGroup lives to
// the end of the function and so covers both the board and the numbers.
void MahjongManager::newGame() {
    const engine::Store::FlushGroup newGame;
    rules::Play play;
    play.game = GameStore::loadGame();
    play.newGame(deals());
    GameStore::saveNewGame(play.game, play.board());
}

rules::Board MahjongManager::storedBoardOrDeal() {
    const std::string text = GameStore::loadBoardText();
    if (const auto stored = rules::Board::fromText(text)) return *stored;
    // Empty text is the normal case of no saved board and is logged at debug level; text that is
    // there but cannot be read earns a warning.
    engine::log(text.empty() ? engine::LogLevel::Debug : engine::LogLevel::Warning,
                "stored board is missing or unusable (%zu chars), dealing a new one", text.size());
    const rules::Board dealt = rules::Board::deal(deals());
    // Stored right away, so that the next load finds this same board instead of dealing another.
    GameStore::saveBoard(dealt);
    return dealt;
}

void MahjongManager::buildRecords() {
    // Must come before the cells are overwritten, since the grid is what leads to the old
    // pictures. On the first build the cells are null, and the pictures of empty cells were never
    // added, hence the checks.
    for (auto& line : board)
        for (auto& cell : line)
            if (cell && cell->sprite && cell->sprite->getParent() == this) cell->sprite->removeFromParent();
    const rules::Board& rulesBoard = play.board();
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            const int kind = rulesBoard.kindAt(rules::Board::cellOf(row, col));
            // Empty cells get a record too, so after this no cell is null and the move code can
            // use a record without testing it.
            board[row][col] = createMahjong(kind, row, col);
            if (kind != kEmptyKind) addChild(board[row][col]->sprite);
        }
    }
    mahjongData = rulesBoard.text();
}

// The order matters: board and numbers first, then tile size and origin, then the records, whose
// positions are computed from them. Hints are taken last, because a redeal replaces the records.
void MahjongManager::initMahjongs(bool isNewStage) {
    play.setBoard(storedBoardOrDeal());
    play.game = GameStore::loadGame();

    const auto base = engine::Sprite::create(kBasePicture);
    mahjongWidth = base->getContentSize().width;
    mahjongHeight = base->getContentSize().height;
    // Centre of column 0 with the ten columns centred in the view. With a view of 640 and tiles 60
    // wide: (640 - 600) / 2 + 30 = 50.
    originX = (boardViewWidth - kCols * mahjongWidth) / 2.f + 0.5f * mahjongWidth;
    originY = kOriginY;
    buildRecords();

    if (stageLabel) stageLabel->setString(std::to_string(play.game.stage));
    if (targetLabel) targetLabel->setString(std::to_string(ScoreManager::getTargetScore(play.game.stage)));
    if (scoreLabel) scoreLabel->setString(std::to_string(play.game.score));

    canTouch = true;

    animController->animPassRemove();
    animController->isPassShown = false;
    animController->animPass();

    const rules::StageStart start = play.startStage(deals());
    if (start.redealt) {
        // The board had no move: the new deal is stored and shown at once, as a resumed game.
        logMoveTest(start.deadTest);
        GameStore::saveBoard(play.board());
        buildRecords();
        isNewStage = false;
    }
    // Looked up only after a possible rebuild; records taken earlier would no longer be the ones
    // in the grid.
    clearableMahjongs = recordsAt(start.test.hint);
    remainMahjongs = recordsAt(start.test.passed);
    if (isNewStage) {
        // Touches stay refused until funcHint runs at the end of the opening, which also starts
        // the first hint.
        canTouch = false;
        animController->animStart(board);
        delayTimeFunc([this] { funcHint(); }, timing::kOpening);
    } else {
        animController->animHint(clearableMahjongs);
    }
    // With a new stage this runs while the opening is still playing and touches are refused.
    if (onBoardOpened) onBoardOpened();
}

// Only builds the record and places its picture; putting them into the grid and the scene is left
// to the caller.
MahjongPtr MahjongManager::createMahjong(int kind, int row, int col) {
    const bool empty = kind == kEmptyKind;
    auto sprite = engine::Sprite::create(empty ? kBasePicture : pictureName(kind));
    auto record = std::make_shared<Mahjong>(sprite, kind, row, col, !empty);
    sprite->setPosition(cellCentre(row, col));
    return record;
}

// Meaningful only once initMahjongs has set the origin and the tile size; until then they are
// zero.
engine::Vec2 MahjongManager::cellCentre(int row, int col) const {
    return {originX + static_cast<float>(col) * mahjongWidth, originY + static_cast<float>(row) * mahjongHeight};
}

// The list shares ownership of the records, so it still holds the same ones after the grid cells
// have been given others.
MahjongList MahjongManager::recordsAt(const rules::CellList& cells) const {
    MahjongList records;
    records.reserve(cells.size());
    for (const int cell : cells) records.push_back(board[rules::Board::rowOf(cell)][rules::Board::colOf(cell)]);
    return records;
}

// Each call starts its own wait, counted from now, and the waits run side by side. Callers
// therefore pass a running total of time, not the gap since the previous step.
void MahjongManager::delayTimeFunc(std::function<void()> callback, float delay) {
    runAction(engine::act::sequence({engine::act::wait(delay), engine::act::call(std::move(callback))}));
}

void MahjongManager::funcHint() {
    canTouch = true;
    animController->animHint(clearableMahjongs);
}

// ---------------------------------------------------------------------------------------------
// Play

int MahjongManager::whichMahjongTouched(const engine::Vec2& point) const {
    // The origin is the centre of cell 0, so half a tile is added to measure from the board's
    // lower left corner. With origin 50 and tiles 60 wide, x = 150 gives dx = 130 and colF = 2.17,
    // which the cast cuts to column 2.
    const float dx = point.x - originX + 0.5f * mahjongWidth;
    const float dy = point.y - originY + 0.5f * mahjongHeight;
    // Written as !(x >= 0) so that a NaN point is refused too.
    if (!(dx >= 0.f) || !(dy >= 0.f) || mahjongWidth <= 0.f || mahjongHeight <= 0.f) return -1;
    const float colF = dx / mahjongWidth;
    const float rowF = dy / mahjongHeight;
    if (!(rowF < kRows) || !(colF < kCols)) return -1;  // also keeps huge values out of the int cast
    return play.board().liveCellAt(static_cast<int>(rowF), static_cast<int>(colF));
}

// A tap while the board is busy returns an empty Tap before anything is changed, not even the old
// frames.
rules::Tap MahjongManager::tapCell(int cell) {
    if (!canTouch) return {};
    // Every accepted touch takes the old selection's frames and points away and restarts the
    // idle time before the hint.
    animController->animFrameCleanFrame(sameMahjongs);
    animController->animLabelRemove();
    animController->animStopHint();
    animController->animHint(clearableMahjongs);

    // The hammer's star and its blow are stored together.
    const engine::Store::FlushGroup oneMove;
    // Loaded afresh because the store can change outside `play`, for example when addStars adds
    // stars.
    play.game = GameStore::loadGame();
    const rules::Tap tap = play.tap(cell, GameStore::doubleTap(), deals());
    if (tap.group.empty()) return tap;  // off the tiles, refused or unpaid: nothing to store or show
    if (tap.byHammer) {
        GameStore::saveStars(play.game);
        sameMahjongs = recordsAt(tap.group);
    } else {
        // The group search keeps the previous group and visits the new one.
        lastSameMahjongs = sameMahjongs;
        sameMahjongs = recordsAt(tap.group);
        visitedMahjongs = sameMahjongs;
        // A single tile still becomes the selection but gets no frame and no points.
        if (tap.group.size() >= 2) {
            animController->animFrame(sameMahjongs);
            animController->animLabelClear(static_cast<int>(sameMahjongs.size()));
        }
    }
    // sameMahjongs must already hold the group, since startClearMahjongs marks and animates that
    // list.
    if (tap.kind == rules::Tap::Kind::Cleared) startClearMahjongs(tap.clear);
    return tap;
}

// Nothing is stored here; the star count is written by tapCell when the blow falls.
rules::HammerPress MahjongManager::pressHammer() {
    play.game = GameStore::loadGame();
    return play.pressHammer();
}

// Returns null when the rules find no tile to pick.
MahjongPtr MahjongManager::getHammerMah() {
    const int cell = play.board().hammerPick();
    if (cell < 0) return nullptr;
    return board[rules::Board::rowOf(cell)][rules::Board::colOf(cell)];
}

// When the retry is not paid, the store is left as it was and only the numbers in `play` have been
// reloaded.
rules::Retry MahjongManager::retryLostStage() {
    const engine::Store::FlushGroup paidContinue;
    play.game = GameStore::loadGame();
    const rules::Retry retry = play.pressRetry();
    if (retry.paid) GameStore::saveRetry(play.game);
    return retry;
}

// Runs before any animation, so the outcome is stored even if the game is closed while it is being
// shown. A stage end needs no separate saveScore, because saveStageEnd writes the score itself.
void MahjongManager::storeMove(const rules::AfterMove& after, bool scored) {
    GameStore::saveBoard(play.board());
    mahjongData = play.board().text();
    if (after.stageEnd) {
        GameStore::saveStageEnd(play.game, *after.stageEnd);
    } else if (scored) {
        GameStore::saveScore(play.game);
    }
}

// Looks the records up in the grid as it stands now, so falls must already be applied before
// shifts are collected. The distance is written into the shared record, where moveMahjongs reads
// it.
MahjongList MahjongManager::movingRecords(const rules::MoveList& moves) const {
    MahjongList records;
    for (const rules::Move& m : moves) {
        const MahjongPtr& record = board[rules::Board::rowOf(m.from)][rules::Board::colOf(m.from)];
        record->moveCount = m.distance;
        records.push_back(record);
    }
    return records;
}

// Call it after the grid shows the finished move, because the cells are looked up there. At a
// stage end `play` already holds the next deal, while the grid still holds the board that ended,
// and the remaining tiles come from the grid.
void MahjongManager::takeMoveTest(const rules::AfterMove& after) {
    logMoveTest(after.test);
    remainMahjongs = recordsAt(after.test.passed);
    if (after.stageEnd) {
        clearableMahjongs.clear();
        animController->animStopHint();
    } else {
        clearableMahjongs = recordsAt(after.test.hint);
        animController->animHint(clearableMahjongs);
    }
}

// ---------------------------------------------------------------------------------------------
// Showing a clear and the collapse

void MahjongManager::startClearMahjongs(const rules::Clear& clear) {
    // Needs a non-empty sameMahjongs. The data is finished first (store, falls, shifts, move test)
    // and only then are the animations laid out along t.
    const int count = static_cast<int>(clear.cells.size());
    storeMove(clear.after, true);

    canTouch = false;
    minCol = clear.collapse.minCol;
    maxCol = clear.collapse.maxCol;
    moveDownMahjongs = movingRecords(clear.collapse.falls);
    // A cleared cell that nothing moves into keeps its dead record, which boardText writes as
    // empty.
    for (const auto& tile : sameMahjongs) tile->isAlive = false;
    moveMahjongs(moveDownMahjongs, 0);
    // Collected only after the falls are applied, since a tile may do both. One falling 2 from row
    // 5 in column 4 gets a new record at row 3; a shift of 1 then finds that record and puts
    // another in column 3.
    moveLeftMahjongs = movingRecords(clear.collapse.shifts);
    moveMahjongs(moveLeftMahjongs, 1);

    scoreManager->animAddScore(clear.scoreBefore, clear.points);
    animController->animPass();

    const bool over = clear.after.stageEnd.has_value();
    if (over) engine::logDebug("game is over %d", static_cast<int>(clear.after.test.passed.size()));
    takeMoveTest(clear.after);

    // From here t is the time at which the next step starts, beginning with the length of the
    // clear.
    float t = animController->animClearMahjong(sameMahjongs, timing::kClearLimit);
    const engine::Vec2 scoreTarget = scoreLabel ? scoreLabel->convertToWorldSpace({0.f, 0.f}) : engine::Vec2{};
    animController->animScoreFly(count, sameMahjongs.front()->sprite->getPosition(), scoreTarget);
    // Adds nothing to t, so the praise runs alongside the fall or shift.
    if (count >= rules::kPraiseFrom) delayTimeFunc([this, count] { funcGood(count); }, t);
    // A step without tiles takes no time. With shifts alone, the shift starts at t and the board
    // is released at t + kShift; with both, the shift waits for the fall.
    if (!moveDownMahjongs.empty()) {
        delayTimeFunc([this] { funcMoveDown(); }, t);
        t += timing::kFall;
    }
    if (!moveLeftMahjongs.empty()) {
        delayTimeFunc([this] { funcMoveLeft(); }, t);
        t += timing::kShift;
    }
    // Scheduled at a stage end too, where it drops the selection but leaves touches refused.
    delayTimeFunc([this, over] { funcCanTouch(over); }, t);
    if (over) whenOver(t, clear.after.scoreBeforeBonus);
}

void MahjongManager::funcGood(int count) { animController->animGood(count); }

// Emptying the selection means the next tap has no frames left to clean from tiles that are gone.
void MahjongManager::funcCanTouch(bool over) {
    sameMahjongs.clear();
    if (!over) canTouch = true;
}

// The list holds the records themselves, so a destination may be a cell that another record in the
// list has yet to leave: overwriting that cell loses nothing. The new pictures start hidden
// because the old ones are still to be shown moving.
void MahjongManager::moveMahjongs(const MahjongList& list, int horizontal) {
    for (const auto& m : list) {
        m->isAlive = false;
        const int row = horizontal ? m->row : m->row - m->moveCount;
        const int col = horizontal ? m->col - m->moveCount : m->col;
        auto arrived = createMahjong(m->kind, row, col);
        addChild(arrived->sprite);
        arrived->sprite->setVisible(false);
        board[row][col] = arrived;
    }
}

void MahjongManager::funcMoveDown() { animController->animMoveDown(moveDownMahjongs, moveLeftMahjongs, board); }

void MahjongManager::funcMoveLeft() { animController->animMoveLeft(moveLeftMahjongs, board); }

// ---------------------------------------------------------------------------------------------
// Stage end

void MahjongManager::whenOver(float delay, int scoreBeforeBonus) {
    const int remaining = static_cast<int>(remainMahjongs.size());
    float t = delay + timing::kBlinkAfter;
    // The blink gets its own copy of the list; the later steps read remainMahjongs when they run.
    delayTimeFunc([this, tiles = remainMahjongs] { funcBlink(tiles); }, t);
    t += timing::kBlink;
    delayTimeFunc([this] { funcGameOver(); }, t);
    // The clear has not started yet, so its length is asked for beforehand. The limit must match
    // the one funcGameOver uses, or the next steps would start too early or too late.
    t += AnimationController::getAnimClearMahjongDelay(remaining, timing::kStageEndClearLimit, true);
    // With more tiles left than the bonus allows, the applause and the count are skipped and only
    // the end pause follows.
    if (remaining <= rules::kMostTilesForBonus) {
        delayTimeFunc([this] { funcFire(); }, t);
        t += timing::kFireToBonus;
        delayTimeFunc([this, scoreBeforeBonus] { funcBonus(scoreBeforeBonus); }, t);
        t += timing::kBonusCount;
    }
    t += timing::kEndPause;
    // Has to be the last step, because initMahjongs replaces remainMahjongs, which funcBonus still
    // counts.
    delayTimeFunc([this] { funcGameOverAfter(); }, t);
}

void MahjongManager::funcBlink(MahjongList tiles) { animController->animBlink(std::move(tiles)); }

void MahjongManager::funcGameOver() {
    animController->animClearMahjong(remainMahjongs, timing::kStageEndClearLimit);
}

void MahjongManager::funcFire() {
    animController->animFire(timing::kStageEndClearLimit);
    engine::Audio::shared().playEffect("Music/applause1.mp3", false, 1.0f, 0.0f, 1.0f);
}

void MahjongManager::funcBonus(int score) {
    animController->animBonus(score, scoreManager.get(), static_cast<int>(remainMahjongs.size()));
}

// The answer was stored by storeMove when the last move was made. If play goes on, initMahjongs
// loads the next deal, stored by the same move; otherwise the continue layer appears and touches
// stay refused.
void MahjongManager::funcGameOverAfter() {
    animController->animClearBonusLabelRemove();
    if (GameStore::loadGame().canContinue) {
        initMahjongs(true);
    } else if (layerContinue) {
        layerContinue->setVisible(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Tools

rules::Shuffle MahjongManager::toolShuffle() {
    const engine::Store::FlushGroup oneMove;
    play.game = GameStore::loadGame();
    const rules::Shuffle shuffle = play.pressDice(deals());
    // A refused press returns before anything is stored or shown.
    if (shuffle.kind != rules::Shuffle::Kind::Shuffled) return shuffle;
    GameStore::saveStars(play.game);
    // The dice score nothing, so the score is written only if the shuffle ends the stage.
    storeMove(shuffle.after, false);

    animController->animLabelRemove();
    animController->animStopHint();
    shuffleMahjongs = recordsAt(shuffle.cells);
    shuffleSprites.clear();
    for (const auto& m : shuffleMahjongs) {
        // The old picture has to be kept before the record is given its new one, as the animation
        // needs both.
        shuffleSprites.push_back(m->sprite);
        // The record stays in its cell and only its kind changes, so the lists that share it see
        // the new kind. The kinds come from shuffle.shuffled because play.board() is already the
        // next deal when the shuffle ended the stage.
        m->kind = shuffle.shuffled.kindAt(rules::Board::cellOf(m->row, m->col));
        // The old picture stays in the scene for the animation; the new one grows from nothing.
        auto picture = engine::Sprite::create(pictureName(m->kind));
        picture->setPosition(cellCentre(m->row, m->col));
        picture->setScale(0.f);
        m->sprite = picture;
        addChild(picture);
    }
    animController->animToolDice(shuffleSprites, shuffleMahjongs);
    if (shuffle.after.stageEnd) {
        engine::logDebug("game is over tool %d", static_cast<int>(shuffle.after.test.passed.size()));
        canTouch = false;
    }
    // Comes after the records have their new kinds and pictures, so the hint runs on the shuffled
    // tiles.
    takeMoveTest(shuffle.after);
    // No clear comes first here, so the stage end is timed from the end of the shuffle animation.
    if (shuffle.after.stageEnd) whenOver(timing::kShuffleEnd, shuffle.after.scoreBeforeBonus);
    return shuffle;
}

// Built from the records, not from `play`, starting with the bottom row. A live tile of kind 3 at
// row 2, column 4 puts '3' at index 2 * 10 + 4 = 24.
std::string MahjongManager::boardText() const {
    std::string text(kCells, kEmptyChar);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            if (isLive(board[row][col]))
                text[row * kCols + col] = static_cast<char>('0' + board[row][col]->kind);
    return text;
}
