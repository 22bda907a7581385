// A tireless player for soak runs on the real screens, with checks after every move.
#include "soak_helpers.h"

#include <cmath>
#include <memory>

#include "animation/AnimationController.h"
#include "app/ScriptRunner.h"
#include "board/MahjongManager.h"
#include "board/ScoreManager.h"
#include "board/rules/Board.h"
#include "engine/backend/SdlImageInfo.h"
#include "engine/core/Audio.h"
#include "engine/core/Director.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "screens/SceneGame.h"
#include "screens/SceneMain.h"
#include "screens/ScenePause.h"
#include "tools/sim/Strategy.h"

namespace reliability {
namespace {

// Plays the real screens inside the test process: the constructor sets up the shared director,
// store, resources and log sink and opens the menu, and play() steps the director frame by frame,
// acting on the scene on show every sixth frame. On the board, startMove() acts once the pictures
// match the board, and checkMove() compares board, store and score with the values read before.
// The first fault lands in problem_ and ends play(). Since this state is shared by the whole
// process, two players must not live at once.
constexpr double kFrame = 1.0 / 60.0;
constexpr int kFramesPerAction = 6;             // a quick player: ten actions a second
constexpr long long kStuckFrames = 60LL * 120;  // two minutes of play without progress
constexpr long long kSettleFrames = 60LL * 10;  // the screen may lag the board this long
constexpr int kHintWaitFrames = 60 * 6;         // long enough for the idle hint to start
// These repeat the game's own prices. startMove() checks the dice and hammer prices to the star,
// so they must change together with the game's.
constexpr int kContinueCost = 6, kDiceCost = 3, kHammerCost = 1;
constexpr int kStarsPerGame = 20;               // what the host's videos would have paid

engine::Store& store() { return engine::Store::shared(); }
int storedInt(const char* key, int def) { return store().getInt(key, def); }

// Label sizes without fonts: gameplay does not depend on them.
class HalfEmMetrics : public engine::TextMetrics {
public:
    // Counts bytes, not characters: five ASCII letters at size 20 give 50 by 20.
    engine::Size measure(const std::string& utf8, const std::string&, float size) override {
        return {0.5f * size * static_cast<float>(utf8.size()), size};
    }
};

// Lines the game writes in normal play; anything else is a fault to report.
bool isRoutineLine(const std::string& line) {
    // A match anywhere in the line is enough, and case counts. A new routine message has to be
    // added here, or the first run that logs it fails.
    for (const char* routine : {"over!", "game is over", "response failed", "sceneMain", "SceneMain",
                                "host:", "nettime", "time service address"})
        if (line.find(routine) != std::string::npos) return true;
    return false;
}

int tilesOf(const std::string& text) {
    int n = 0;
    for (char c : text) n += c != '9' ? 1 : 0;
    return n;
}

template <typename T>
T* layerOf(const engine::ScenePtr& scene) {
    if (!scene) return nullptr;
    for (const auto& child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child.get())) return layer;
    return nullptr;
}

bool isTilePicture(const std::string& file) {
    return file.size() == std::string("SceneGame/mj0.png").size() && file.starts_with("SceneGame/mj") &&
           file[12] >= '0' && file[12] <= '4';
}

// The board as its visible tile pictures show it: 'x' for a picture between cells or on another.
std::string shownBoard(const MahjongManager& board) {
    const engine::Vec2 origin = board.cellCentre(0, 0);
    std::string shown(100, '9');
    for (const auto& child : board.getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        if (!sprite || !sprite->isVisible() || !isTilePicture(sprite->getFile())) continue;
        // Distance from the centre of cell (0, 0), measured in tiles. A column of 3.004 counts as
        // on cell 3, while 3.3 also rounds to 3 but is marked 'x'.
        const float colF = (sprite->getPositionX() - origin.x) / board.mahjongWidth;
        const float rowF = (sprite->getPosition().y - origin.y) / board.mahjongHeight;
        const int col = static_cast<int>(std::lround(colF)), row = static_cast<int>(std::lround(rowF));
        // One tile picture outside the grid turns the whole text into 'x', which cannot equal a
        // board text, so the caller goes on waiting.
        if (row < 0 || row > 9 || col < 0 || col > 9) return std::string(100, 'x');
        char& cell = shown[row * 10 + col];
        const bool onCell = std::abs(colF - col) < 0.01f && std::abs(rowF - row) < 0.01f;
        cell = (onCell && cell == '9') ? sprite->getFile()[12] : 'x';
    }
    return shown;
}

}  // namespace

// The player's generator keeps the low 32 bits of the seed, while the game's own random streams
// get all 64. The log sink is in place before the menu is built, so faults logged while building
// it count too.
SoakPlayer::SoakPlayer(uint64_t seed, const std::string& dataDir) : rng_(static_cast<uint32_t>(seed)) {
    auto& director = engine::Director::shared();
    director.reset();
    director.setDesignResolution(750.f, 1334.f);
    director.setFrameSize(640.f, 960.f);
    store().open(dataDir);
    engine::Random::seedStreams(seed);
    engine::Audio::setShared(std::make_shared<engine::NullAudio>());
    auto& resources = engine::Resources::shared();
    resources.setSearchPaths({LANTILO_SOURCE_RES_DIR});
    resources.setImageInfo(std::make_shared<engine::SdlImageInfo>());
    resources.setTextMetrics(std::make_shared<HalfEmMetrics>());
    engine::Layout::clearCache();
    engine::setLogSink([this](const std::string& line) {
        if (!isRoutineLine(line)) fail("the game logged: " + line);
    });
    SceneMain::registerFactories();
    SceneGame::setPauseSceneFactory([] { return ScenePause::createScene(); });
    store().setInt(keys::ON_ENTER_CODE, keys::CODE_NONE);
    store().flush();
    director.runWithScene(SceneMain::createScene());
}

// The director is reset first, while the sink still points at a live player; the sink captures
// this, so it must be gone before the object is.
SoakPlayer::~SoakPlayer() {
    engine::Director::shared().reset();
    SceneGame::setPauseSceneFactory(nullptr);
    AnimationController::setMainMenuSceneFactory(nullptr);
    engine::setLogSink(nullptr);
    engine::Layout::clearCache();
    store().resetInMemory();
}

// The argument is a total over the player's life, not an addition: play(10) followed by play(20)
// plays ten more. True when the total is reached without a fault.
bool SoakPlayer::play(int stages) {
    auto& director = engine::Director::shared();
    long long lastStageEnd = figures_.frames;
    int stagesSeen = figures_.stages;
    while (figures_.stages < stages && problem_.empty()) {
        director.step(kFrame);
        ++figures_.frames;
        if (figures_.stages != stagesSeen) {
            stagesSeen = figures_.stages;
            lastStageEnd = figures_.frames;
        }
        if (figures_.frames - lastStageEnd > kStuckFrames) fail("no stage ended in two minutes of play");
        if (idleFrames_ > 0) {
            --idleFrames_;
            continue;
        }
        // Touches are ignored while scenes change, so the player waits.
        if (figures_.frames % kFramesPerAction != 0 || director.isInTransition()) continue;
        const engine::ScenePtr scene = director.getRunningScene();
        if (auto* game = layerOf<SceneGame>(scene)) {
            actOnGame(*game);
        } else if (layerOf<SceneMain>(scene)) {
            actOnMenu();
        } else if (layerOf<ScenePause>(scene)) {
            press("btnClose");
        }
    }
    return problem_.empty();
}

void SoakPlayer::actOnMenu() {
    if (press("btnOk")) return;  // a dialog of the menu
    // Tops up and never takes away: 14 stars become 20, 25 stay 25.
    if (storedInt(keys::STAR_NUM, 0) < kStarsPerGame) {
        store().setInt(keys::STAR_NUM, kStarsPerGame);
        store().flush();
    }
    if (press("btnStart")) ++figures_.games;
}

void SoakPlayer::actOnGame(SceneGame& screen) {
    MahjongManager& board = *screen.mahjongManager;
    if (screen.layerExit && screen.layerExit->isVisible()) {
        press("btnOk");
        return;
    }
    if (screen.layerContinue && screen.layerContinue->isVisible()) {
        // Pays about two times in three when the stars suffice; with fewer than 6 no random number
        // is drawn. If the pay button cannot be pressed, the dialog is closed instead.
        const bool pay = storedInt(keys::STAR_NUM, 0) >= kContinueCost && rng_() % 3 != 0;
        if (pay && press("btnRetryEN")) {
            ++figures_.continues;
        } else {
            press("btnClose");
        }
        return;
    }
    const bool shielded = board.animController->touchShield && board.animController->touchShield->isVisible();
    if (!board.canTouch || shielded) {  // animations first; the shield takes every touch meanwhile
        shownChecked_ = false;
        return;
    }
    if (!shownChecked_) {
        checkShownBoard(board);
        if (!shownChecked_) return;  // tiles still on their way
    }
    startMove(screen);
}

void SoakPlayer::startMove(SceneGame& screen) {
    MahjongManager& board = *screen.mahjongManager;
    const std::string before = board.boardText();
    const std::optional<rules::Board> model = rules::Board::fromText(before);
    if (!model) return fail("the board breaks gravity or packing: " + before);
    if (!model->hasMove()) return fail("the board takes touches but has no move: " + before);
    // Read before acting, because the touches change the store at once; checkMove() runs with no
    // frame stepped in between and needs the old figures.
    const int stage = storedInt(keys::CURRENT_STAGE, 1);
    const int score = storedInt(keys::CURRENT_SCORE, 0);
    const int stars = storedInt(keys::STAR_NUM, 0);
    // Out of 100 rolls, 4 go to the dice, 4 to the hammer, 2 to a pause, 1 to idling and 89 to a
    // group. A branch short of stars falls through to the next: a roll of 2 with one star becomes
    // a hammer blow, with none a pause.
    const int roll = static_cast<int>(rng_() % 100);
    shownChecked_ = false;

    if (roll < 4 && stars >= kDiceCost) {
        press("btnDice");
        if (storedInt(keys::STAR_NUM, 0) != stars - kDiceCost) return fail("the dice did not take its stars");
        ++figures_.dice;
        return checkMove(board, before, 0, stage, score);
    }
    if (roll < 8 && stars >= kHammerCost) {
        press("btnHammer");
        if (!screen.isHammerMode) return fail("the hammer did not arm");
        std::vector<int> live;
        for (int cell = 0; cell < 100; ++cell)
            if (model->isLive(cell)) live.push_back(cell);
        // hasMove() held above, so there is at least one live cell and the remainder never divides
        // by zero.
        tapCell(board, live[rng_() % live.size()]);
        if (storedInt(keys::STAR_NUM, 0) != stars - kHammerCost) return fail("the hammer did not take its star");
        ++figures_.hammers;
        return checkMove(board, before, 1, stage, score);
    }
    if (roll < 10) {
        if (press("btnPause")) ++figures_.pauses;
        return;
    }
    if (roll < 11) {
        idleFrames_ = kHintWaitFrames;
        return;
    }
    const auto kind = rng_() % 10 < 7 ? sim::StrategyKind::Greedy : sim::StrategyKind::Random;
    const int cell = sim::makeStrategy(kind, rng_())->chooseGroup(*model);
    const int size = static_cast<int>(model->group(cell).size());
    // Two taps on one cell clear its group. The size was taken from the model, a snapshot made
    // from the text, so it is that of the group before the taps.
    tapCell(board, cell);
    tapCell(board, cell);
    ++figures_.moves;
    checkMove(board, before, size, stage, score);
}

void SoakPlayer::tapCell(const MahjongManager& board, int cell) {
    const engine::Vec2 point = board.convertToWorldSpace(board.cellCentre(cell / 10, cell % 10));
    auto& director = engine::Director::shared();
    director.touchBegan(0, point);
    director.touchEnded(0, point);
}

// True only when the one-line script loads, finishes within a single update of no time and did not
// fail. A button that cannot be pressed is thus an ordinary false, which actOnMenu() uses to try
// for a dialog.
bool SoakPlayer::press(const std::string& button) {
    ScriptRunner runner;
    std::string error;
    return runner.load("press " + button + "\n", error) && !runner.update(0.0) && !runner.failed();
}

void SoakPlayer::checkMove(const MahjongManager& board, const std::string& before, int removed,
                           int stageBefore, int scoreBefore) {
    const std::string after = board.boardText();
    if (!rules::Board::fromText(after)) return fail("after a move the board breaks gravity or packing: " + after);
    // This holds for the move that ends a stage too: the board still has its remaining tiles,
    // while the store already holds the next deal. 70 tiles less a group of 5 must leave 65.
    if (tilesOf(after) != tilesOf(before) - removed)
        return fail("a move meant to remove " + std::to_string(removed) + " tiles went from " + before + " to " + after);
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            const MahjongPtr& m = board.board[row][col];
            if (!m || m->row != row || m->col != col || !m->sprite)
                return fail("the record of cell " + std::to_string(row * 10 + col) + " is missing or misplaced");
            if (m->isAlive && (m->kind < 0 || m->kind > 4)) return fail("a live tile of kind " + std::to_string(m->kind));
        }
    }
    const int stage = storedInt(keys::CURRENT_STAGE, 1);
    const bool running = store().getBool(keys::CAN_CONTINUE, false);
    const std::string stored = store().getString(keys::MAHJONG, "");
    const int score = storedInt(keys::CURRENT_SCORE, 0);
    // Both conditions are needed: a pass changes the stage number, but a loss on stage 1 leaves it
    // at 1 and shows only in the flag.
    if (running && stage == stageBefore) {
        if (stored != after) return fail("the stored board " + stored + " is not the board " + after);
        // The factor makes the expected gain 0 for the dice, whatever getScore(0) returns.
        if (score != scoreBefore + ScoreManager::getScore(removed) * (removed > 0 ? 1 : 0))
            return fail("a move of " + std::to_string(removed) + " tiles scored " + std::to_string(score - scoreBefore));
        return;
    }
    ++figures_.stages;
    if (tilesOf(stored) != 100) return fail("the next stage's stored board is not a full deal: " + stored);
    const bool reached = score >= ScoreManager::getTargetScore(stageBefore);
    if (running && (stage != stageBefore + 1 || !reached)) return fail("a pass to stage " + std::to_string(stage) + " short of its target");
    // Losing on stage 4 must store stage 1, last stage 4 and a score below the target of stage 4.
    if (!running && (stage != 1 || reached || storedInt(keys::LAST_STAGE, 0) != stageBefore))
        return fail("a loss stored stage " + std::to_string(stage) + " with score " + std::to_string(score));
    ++(running ? figures_.passed : figures_.lost);
}

void SoakPlayer::checkShownBoard(const MahjongManager& board) {
    const std::string shown = shownBoard(board);
    if (shown == board.boardText()) {
        settleFrames_ = 0;
        shownChecked_ = true;
        return;
    }
    // Tiles may still be on their way in; the screen must catch up within a few seconds.
    settleFrames_ += kFramesPerAction;
    // Each call adds 6 frames, so 100 mismatches in a row reach 600 and still pass; the 101st
    // fails.
    if (settleFrames_ > kSettleFrames)
        fail("the screen shows " + shown + " but the board is " + board.boardText());
}

void SoakPlayer::fail(const std::string& what) {
    // Only the first fault is kept, as later ones may merely follow from it. Recording it stops
    // nothing by itself: callers return on their own, and play() ends at its next loop test.
    if (problem_.empty()) problem_ = what + " (after " + std::to_string(figures_.stages) + " stages)";
}

}  // namespace reliability
