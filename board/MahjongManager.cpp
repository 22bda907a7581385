// The board service of the game screen: the 10 x 10 grid and every rule played on it.
#include "board/MahjongManager.h"

#include <algorithm>
#include <string>

#include "animation/AnimationController.h"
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
#include "platform/GameKeys.h"

namespace {

using rules::kCells;
using rules::kCols;
using rules::kEmptyChar;
using rules::kEmptyKind;
using rules::kKinds;
using rules::kRows;
namespace timing = rules::timing;
constexpr float kOriginY = 166.75f;
constexpr const char* kBasePicture = "SceneGame/mj0.png";

std::string pictureName(int kind) { return "SceneGame/mj" + std::to_string(kind) + ".png"; }

bool isLive(const MahjongPtr& m) { return m && m->isAlive; }

MahjongManager::GameSceneFactory& gameSceneFactory() {
    static MahjongManager::GameSceneFactory factory;
    return factory;
}

void storeBoardText(const std::string& text) {
    auto& store = engine::Store::shared();
    store.setString(keys::MAHJONG, text);
    store.flush();
}

}  // namespace

void MahjongManager::setGameSceneFactory(GameSceneFactory factory) {
    gameSceneFactory() = std::move(factory);
}

MahjongManager::MahjongManager(engine::Node* /*layer*/, engine::LabelPtr scoreLabel,
                               engine::LabelPtr stageLabel, engine::LabelPtr targetLabel,
                               engine::NodePtr layerContinue)
    : layerContinue(std::move(layerContinue)),
      scoreLabel(std::move(scoreLabel)),
      stageLabel(std::move(stageLabel)),
      targetLabel(std::move(targetLabel)) {
    canTouch = true;
    animController = AnimationController::create();
    addChild(animController);
    scoreManager = std::make_unique<ScoreManager>(this->scoreLabel);
    initMahjongTexture();
}

MahjongManager::~MahjongManager() = default;

MahjongManagerPtr MahjongManager::create(engine::Node* layer, engine::LabelPtr scoreLabel,
                                         engine::LabelPtr stageLabel, engine::LabelPtr targetLabel,
                                         engine::NodePtr layerContinue) {
    return std::make_shared<MahjongManager>(layer, std::move(scoreLabel), std::move(stageLabel),
                                            std::move(targetLabel), std::move(layerContinue));
}

// ---------------------------------------------------------------------------------------------
// Board model, dealing, building

void MahjongManager::initMahjongTexture() {
    for (int kind = 0; kind < kKinds; ++kind) engine::Resources::shared().imageSize(pictureName(kind));
}

void MahjongManager::shuffleMahjongData() {
    std::string text;
    text.reserve(kCells);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            text += static_cast<char>('0' + engine::Random::shared().intIn(0, kKinds - 1));
    storeBoardText(text);
}

bool MahjongManager::isUsableBoardText(const std::string& text) {
    if (text.size() != kCells) return false;
    bool columnEmptySeen = false;
    for (int col = 0; col < kCols; ++col) {
        bool gapSeen = false;
        for (int row = 0; row < kRows; ++row) {
            const char c = text[row * kCols + col];
            const bool tile = c >= '0' && c < '0' + kKinds;
            if (!tile && c != kEmptyChar) return false;
            if (tile && (gapSeen || columnEmptySeen)) return false;  // gravity, then packing
            if (!tile) gapSeen = true;
        }
        if (text[col] == kEmptyChar) columnEmptySeen = true;
    }
    return true;
}

std::string MahjongManager::boardText() const {
    std::string text(kCells, kEmptyChar);
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            if (isLive(board[row][col]))
                text[row * kCols + col] = static_cast<char>('0' + board[row][col]->kind);
    return text;
}

std::string MahjongManager::readBoardTextOrDeal() {
    std::string text = engine::Store::shared().getString(keys::MAHJONG, "");
    if (isUsableBoardText(text)) return text;
    engine::log(text.empty() ? engine::LogLevel::Debug : engine::LogLevel::Warning,
                "stored board is missing or unusable (%zu chars), dealing a new one", text.size());
    shuffleMahjongData();
    return engine::Store::shared().getString(keys::MAHJONG, "");
}

void MahjongManager::removeBoardPictures() {
    for (auto& line : board)
        for (auto& cell : line)
            if (cell && cell->sprite && cell->sprite->getParent() == this) cell->sprite->removeFromParent();
}

void MahjongManager::initMahjongs(bool isNewStage) {
    const std::string text = readBoardTextOrDeal();

    const auto base = engine::Sprite::create(kBasePicture);
    mahjongWidth = base->getContentSize().width;
    mahjongHeight = base->getContentSize().height;
    const float visibleWidth = engine::Director::shared().getVisibleSize().width;
    originX = (visibleWidth - kCols * mahjongWidth) / 2.f + 0.5f * mahjongWidth;
    originY = kOriginY;

    removeBoardPictures();
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            const int kind = text[row * kCols + col] - '0';
            board[row][col] = createMahjong(kind, row, col);
            if (kind != kEmptyKind) addChild(board[row][col]->sprite);
        }
    }

    auto& store = engine::Store::shared();
    const int stage = store.getInt(keys::CURRENT_STAGE, keys::CURRENT_STAGE_DEFAULT);
    if (stageLabel) stageLabel->setString(std::to_string(stage));
    if (targetLabel) targetLabel->setString(std::to_string(ScoreManager::getTargetScore(stage)));
    if (scoreLabel)
        scoreLabel->setString(std::to_string(store.getInt(keys::CURRENT_SCORE, keys::CURRENT_SCORE_DEFAULT)));

    canTouch = true;

    animController->animPassRemove();
    animController->isPassShown = false;
    animController->animPass();

    if (isGameOver()) {
        shuffleMahjongData();
        restartWithNewDeal();
        return;
    }
    if (isNewStage) {
        canTouch = false;
        animController->animStart(board);
        delayTimeFunc([this] { funcHint(); }, timing::kOpening);
    } else {
        animController->animHint(clearableMahjongs);
    }
}

void MahjongManager::restartWithNewDeal() {
    if (auto& factory = gameSceneFactory()) {
        engine::Director::shared().replaceScene(factory(false));
        return;
    }
    engine::logDebug("loaded board has no move and no game screen is registered: rebuilding in place");
    initMahjongs(false);
}

MahjongPtr MahjongManager::createMahjong(int kind, int row, int col) {
    const bool empty = kind == kEmptyKind;
    auto sprite = engine::Sprite::create(empty ? kBasePicture : pictureName(kind));
    auto record = std::make_shared<Mahjong>(sprite, kind, row, col, !empty);
    sprite->setPosition(cellCentre(row, col));
    return record;
}

engine::Vec2 MahjongManager::cellCentre(int row, int col) const {
    return {originX + static_cast<float>(col) * mahjongWidth, originY + static_cast<float>(row) * mahjongHeight};
}

void MahjongManager::delayTimeFunc(std::function<void()> callback, float delay) {
    runAction(engine::act::sequence({engine::act::wait(delay), engine::act::call(std::move(callback))}));
}

void MahjongManager::funcHint() {
    canTouch = true;
    animController->animHint(clearableMahjongs);
}

// ---------------------------------------------------------------------------------------------
// Groups and clearing

int MahjongManager::whichMahjongTouched(const engine::Vec2& point) const {
    const float dx = point.x - originX + 0.5f * mahjongWidth;
    const float dy = point.y - originY + 0.5f * mahjongHeight;
    // Written as !(x >= 0) so that a NaN point is refused too.
    if (!(dx >= 0.f) || !(dy >= 0.f) || mahjongWidth <= 0.f || mahjongHeight <= 0.f) return -1;
    const float colF = dx / mahjongWidth;
    const float rowF = dy / mahjongHeight;
    if (!(rowF < kRows) || !(colF < kCols)) return -1;  // also keeps huge values out of the int cast
    const int col = static_cast<int>(colF);
    const int row = static_cast<int>(rowF);
    if (!isLive(board[row][col])) return -1;
    return row * kCols + col;
}

MahjongList MahjongManager::getSameMahjongs(const MahjongPtr& start, MahjongList* group,
                                            MahjongList* visited, bool remember) {
    if (remember) lastSameMahjongs = *group;
    group->clear();
    if (remember) visited->clear();
    group->push_back(start);
    checkFourSides(start, group, visited);
    return *group;
}

void MahjongManager::checkFourSides(const MahjongPtr& tile, MahjongList* group, MahjongList* visited) {
    if (!isInMahjongVector(tile, *visited)) visited->push_back(tile);
    checkUp(tile, group, visited);
    checkDown(tile, group, visited);
    checkLeft(tile, group, visited);
    checkRight(tile, group, visited);
}

void MahjongManager::checkNeighbour(const MahjongPtr& tile, int row, int col, MahjongList* group,
                                    MahjongList* visited) {
    const MahjongPtr& next = board[row][col];
    if (!next || isInMahjongVector(next, *visited)) return;
    if (!next->isAlive || next->kind != tile->kind) return;
    group->push_back(next);
    checkFourSides(next, group, visited);
}

void MahjongManager::checkUp(const MahjongPtr& tile, MahjongList* group, MahjongList* visited) {
    if (tile->row > kRows - 2) return;
    checkNeighbour(tile, tile->row + 1, tile->col, group, visited);
}

void MahjongManager::checkDown(const MahjongPtr& tile, MahjongList* group, MahjongList* visited) {
    if (tile->row < 1) return;
    checkNeighbour(tile, tile->row - 1, tile->col, group, visited);
}

void MahjongManager::checkLeft(const MahjongPtr& tile, MahjongList* group, MahjongList* visited) {
    if (tile->col < 1) return;
    checkNeighbour(tile, tile->row, tile->col - 1, group, visited);
}

void MahjongManager::checkRight(const MahjongPtr& tile, MahjongList* group, MahjongList* visited) {
    if (tile->col > kCols - 2) return;
    checkNeighbour(tile, tile->row, tile->col + 1, group, visited);
}

bool MahjongManager::isInMahjongVector(const MahjongPtr& tile, const MahjongList& list) {
    return std::find(list.begin(), list.end(), tile) != list.end();
}

bool MahjongManager::isTowVectorSame(const MahjongList& first, const MahjongList& second) {
    if (first.size() < 2 || second.size() < 2) return false;
    const auto found = std::count_if(first.begin(), first.end(),
                                     [&](const MahjongPtr& m) { return isInMahjongVector(m, second); });
    return static_cast<size_t>(found) == first.size();
}

void MahjongManager::startClearMahjongs() {
    if (sameMahjongs.empty()) return;
    const engine::Store::FlushGroup oneMove;
    const int count = static_cast<int>(sameMahjongs.size());

    moveDownMahjongs = getMoveDownMahjongs();
    canTouch = false;

    mahjongData = engine::Store::shared().getString(keys::MAHJONG, "");
    for (const auto& tile : sameMahjongs) {
        tile->isAlive = false;
        deleteMahjongData(tile->row, tile->col);
    }
    storeBoardText(mahjongData);

    moveMahjongs(moveDownMahjongs, 0);
    moveLeftMahjongs = getMoveLeftMahjongs();
    moveMahjongs(moveLeftMahjongs, 1);

    scoreManager->addScore(count);
    animController->animPass();

    const bool over = isGameOver();
    int scoreBeforeBonus = 0;
    if (over) {
        engine::logDebug("game is over %d", static_cast<int>(remainMahjongs.size()));
        scoreBeforeBonus = engine::Store::shared().getInt(keys::CURRENT_SCORE, keys::CURRENT_SCORE_DEFAULT);
        gameOverToDo();
    } else {
        animController->animHint(clearableMahjongs);
    }

    float t = animController->animClearMahjong(sameMahjongs, timing::kClearLimit);
    const engine::Vec2 scoreTarget = scoreLabel ? scoreLabel->convertToWorldSpace({0.f, 0.f}) : engine::Vec2{};
    animController->animScoreFly(count, sameMahjongs.front()->sprite->getPosition(), scoreTarget);
    if (count >= rules::kPraiseFrom) delayTimeFunc([this, count] { funcGood(count); }, t);
    if (!moveDownMahjongs.empty()) {
        delayTimeFunc([this] { funcMoveDown(); }, t);
        t += timing::kFall;
    }
    if (!moveLeftMahjongs.empty()) {
        delayTimeFunc([this] { funcMoveLeft(); }, t);
        t += timing::kShift;
    }
    delayTimeFunc([this, over] { funcCanTouch(over); }, t);
    if (over) whenOver(t, scoreBeforeBonus);
}

void MahjongManager::funcGood(int count) { animController->animGood(count); }

void MahjongManager::funcCanTouch(bool over) {
    sameMahjongs.clear();
    if (!over) canTouch = true;
}

// ---------------------------------------------------------------------------------------------
// Collapse

MahjongList MahjongManager::getMoveDownMahjongs() {
    MahjongList falling;
    if (sameMahjongs.empty()) return falling;
    minCol = maxCol = sameMahjongs.front()->col;
    for (size_t i = 1; i < sameMahjongs.size(); ++i) {
        const int col = sameMahjongs[i]->col;
        if (col < minCol) minCol = col;
        else if (col > maxCol) maxCol = col;
    }
    for (int col = minCol; col <= maxCol; ++col) {
        int gap = 0;
        for (int row = 0; row < kRows; ++row) {
            const MahjongPtr& cell = board[row][col];
            if (!isLive(cell)) break;
            if (isInMahjongVector(cell, sameMahjongs)) {
                ++gap;
            } else if (gap > 0) {
                cell->moveCount = gap;
                falling.push_back(cell);
            }
        }
    }
    return falling;
}

MahjongList MahjongManager::getMoveLeftMahjongs() {
    MahjongList shifting;
    int empty = 0;
    for (int col = minCol; col < kCols; ++col) {
        if (!isLive(board[0][col])) {
            ++empty;
            continue;
        }
        if (empty == 0) {
            if (col < maxCol) continue;
            break;
        }
        for (int row = 0; row < kRows && isLive(board[row][col]); ++row) {
            board[row][col]->moveCount = empty;
            shifting.push_back(board[row][col]);
        }
    }
    return shifting;
}

void MahjongManager::moveMahjongs(const MahjongList& list, int horizontal) {
    mahjongData = engine::Store::shared().getString(keys::MAHJONG, "");
    for (const auto& m : list) {
        m->isAlive = false;
        deleteMahjongData(m->row, m->col);
        const int row = horizontal ? m->row : m->row - m->moveCount;
        const int col = horizontal ? m->col - m->moveCount : m->col;
        auto arrived = createMahjong(m->kind, row, col);
        addChild(arrived->sprite);
        arrived->sprite->setVisible(false);
        board[row][col] = arrived;
        saveMahjongData(m->kind, row, col);
    }
    storeBoardText(mahjongData);
}

void MahjongManager::funcMoveDown() { animController->animMoveDown(moveDownMahjongs, moveLeftMahjongs, board); }

void MahjongManager::funcMoveLeft() { animController->animMoveLeft(moveLeftMahjongs, board); }

// ---------------------------------------------------------------------------------------------
// Stage end and saved board

void MahjongManager::deleteMahjongData(int row, int col) {
    const int index = row * kCols + col;
    if (index >= 0 && index < static_cast<int>(mahjongData.size())) mahjongData[index] = kEmptyChar;
}

void MahjongManager::saveMahjongData(int kind, int row, int col) {
    const int index = row * kCols + col;
    if (index >= 0 && index < static_cast<int>(mahjongData.size()) && kind >= 0 && kind < kKinds)
        mahjongData[index] = static_cast<char>('0' + kind);
}

bool MahjongManager::isGameOver() {
    remainMahjongs.clear();
    for (int col = 0; col < kCols; ++col) {
        for (int row = 0; row < kRows; ++row) {
            const MahjongPtr& cell = board[row][col];
            if (!isLive(cell)) return true;
            const MahjongPtr& right = col < kCols - 1 ? board[row][col + 1] : nullptr;
            if (isLive(right) && right->kind == cell->kind) {
                clearableMahjongs = getSameMahjongs(cell, &clearableMahjongs, &remainMahjongs, false);
                return false;
            }
            if (row == kRows - 1) {
                remainMahjongs.push_back(cell);
                break;
            }
            const MahjongPtr& above = board[row + 1][col];
            if (!isLive(above)) {
                remainMahjongs.push_back(cell);
                break;
            }
            if (above->kind == cell->kind) {
                clearableMahjongs = getSameMahjongs(cell, &clearableMahjongs, &remainMahjongs, false);
                return false;
            }
            remainMahjongs.push_back(cell);
        }
    }
    engine::logDebug("over!");
    return true;
}

void MahjongManager::gameOverToDo() {
    auto& store = engine::Store::shared();
    const int stage = store.getInt(keys::CURRENT_STAGE, keys::CURRENT_STAGE_DEFAULT);
    int score = store.getInt(keys::CURRENT_SCORE, keys::CURRENT_SCORE_DEFAULT);
    const int target = ScoreManager::getTargetScore(stage);
    const int bonus = ScoreManager::getBonusScore(static_cast<int>(remainMahjongs.size()), rules::kBonusBase);

    score += bonus;
    store.setInt(keys::CURRENT_SCORE, score);
    store.flush();

    if (score < target) {
        store.setBool(keys::CAN_CONTINUE, false);
        store.setInt(keys::LAST_STAGE, stage);
        store.setInt(keys::CURRENT_STAGE, 1);
    } else {
        store.setBool(keys::CAN_CONTINUE, true);
        store.setInt(keys::CURRENT_STAGE, stage + 1);
        store.setInt(keys::LAST_SCORE, score);
        if (score > store.getInt(keys::MAX_SCORE, keys::MAX_SCORE_DEFAULT)) store.setInt(keys::MAX_SCORE, score);
    }
    store.flush();

    shuffleMahjongData();
    clearableMahjongs.clear();
    animController->animStopHint();
}

void MahjongManager::whenOver(float delay, int scoreBeforeBonus) {
    const int remaining = static_cast<int>(remainMahjongs.size());
    float t = delay + timing::kBlinkAfter;
    delayTimeFunc([this, tiles = remainMahjongs] { funcBlink(tiles); }, t);
    t += timing::kBlink;
    delayTimeFunc([this] { funcGameOver(); }, t);
    t += AnimationController::getAnimClearMahjongDelay(remaining, timing::kStageEndClearLimit, true);
    if (remaining <= rules::kMostTilesForBonus) {
        delayTimeFunc([this] { funcFire(); }, t);
        t += timing::kFireToBonus;
        delayTimeFunc([this, scoreBeforeBonus] { funcBonus(scoreBeforeBonus); }, t);
        t += timing::kBonusCount;
    }
    t += timing::kEndPause;
    delayTimeFunc([this] { funcGameOverAfter(); }, t);
}

void MahjongManager::funcBlink(MahjongList tiles) { animController->animBlink(std::move(tiles)); }

void MahjongManager::funcGameOver() { animController->animClearMahjong(remainMahjongs, timing::kStageEndClearLimit); }

void MahjongManager::funcFire() {
    animController->animFire(timing::kStageEndClearLimit);
    engine::Audio::shared().playEffect("Music/applause1.mp3", false, 1.0f, 0.0f, 1.0f);
}

void MahjongManager::funcBonus(int score) {
    animController->animBonus(score, scoreManager.get(), static_cast<int>(remainMahjongs.size()));
}

void MahjongManager::funcGameOverAfter() {
    animController->animClearBonusLabelRemove();
    if (engine::Store::shared().getBool(keys::CAN_CONTINUE, keys::CAN_CONTINUE_DEFAULT)) {
        initMahjongs(true);
    } else if (layerContinue) {
        layerContinue->setVisible(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Tools

void MahjongManager::toolShuffle() {
    const engine::Store::FlushGroup oneMove;
    shuffleMahjongs.clear();
    shuffleSprites.clear();
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            if (!isLive(board[row][col])) continue;
            shuffleMahjongs.push_back(board[row][col]);
            shuffleSprites.push_back(board[row][col]->sprite);
        }
    }
    const int n = static_cast<int>(shuffleMahjongs.size());
    for (int j = 0; j < n; ++j) {
        const int k = engine::Random::shared().intIn(0, n - 1);
        std::swap(shuffleMahjongs[j]->kind, shuffleMahjongs[k]->kind);
    }

    mahjongData = engine::Store::shared().getString(keys::MAHJONG, "");
    for (const auto& m : shuffleMahjongs) {
        saveMahjongData(m->kind, m->row, m->col);
        auto picture = engine::Sprite::create(pictureName(m->kind));
        picture->setPosition(cellCentre(m->row, m->col));
        picture->setScale(0.f);
        m->sprite = picture;
        addChild(picture);
    }
    storeBoardText(mahjongData);

    animController->animToolDice(shuffleSprites, shuffleMahjongs);

    if (isGameOver()) {
        engine::logDebug("game is over tool %d", static_cast<int>(remainMahjongs.size()));
        canTouch = false;
        const int scoreBeforeBonus =
            engine::Store::shared().getInt(keys::CURRENT_SCORE, keys::CURRENT_SCORE_DEFAULT);
        gameOverToDo();
        whenOver(timing::kShuffleEnd, scoreBeforeBonus);
    } else {
        animController->animHint(clearableMahjongs);
    }
}

MahjongPtr MahjongManager::getHammerMah() {
    MahjongList tiles;
    for (int row = 0; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col)
            if (isLive(board[row][col])) tiles.push_back(board[row][col]);
    if (tiles.empty()) return nullptr;

    const size_t half = tiles.size() / 2;
    auto isolated = [this, &tiles](size_t i) {
        MahjongList group, visited;
        return getSameMahjongs(tiles[i], &group, &visited, false).size() == 1;
    };
    for (size_t i = half; i < tiles.size(); ++i)
        if (isolated(i)) return tiles[i];
    for (size_t i = 0; i < half; ++i)
        if (isolated(i)) return tiles[i];
    return tiles.front();
}
