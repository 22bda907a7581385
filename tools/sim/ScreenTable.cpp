// The simulated player's table on the real game screen: the board manager, its animations and the
// touch shield on the virtual clock, played through touches as a finger plays them.
#include <algorithm>
#include <memory>
#include <string>

#include "animation/AnimationController.h"
#include "app/ScriptRunner.h"
#include "board/GameStore.h"
#include "board/MahjongManager.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "screens/SceneGame.h"
#include "tools/sim/Table.h"

namespace sim {
namespace {

constexpr double kShortestStep = 1.0 / 600.0;
constexpr double kLongestStep = 1.0;
// Virtual seconds the board may stay busy before a wait gives up.
constexpr double kLongestWait = 600.0;

class ScreenTable final : public Table {
public:
    explicit ScreenTable(uint64_t seed) {
        engine::Director::shared().reset();
        engine::Store::shared().resetInMemory();
        engine::Random::seedStreams(seed);
    }

    ~ScreenTable() override {
        screen_.reset();
        engine::Director::shared().reset();
    }

    void startNewGame(int stars) override {
        rules::Game game = GameStore::loadGame();
        game.stars = stars;
        GameStore::saveStars(game);
        MahjongManager::newGame();
        auto scene = SceneGame::createScene(true);
        screen_ = std::dynamic_pointer_cast<SceneGame>(scene->getChildren().front());
        engine::Director::shared().runWithScene(scene);
        engine::Director::shared().step(0.0);  // enters the scene, so that actions and timers run
    }

    Wait waitForTurn() override {
        auto& director = engine::Director::shared();
        for (double waited = 0.0; waited <= kLongestWait;) {
            if (screen_->layerContinue && screen_->layerContinue->isVisible()) return Wait::Lost;
            if (takesTouches()) return Wait::Turn;
            const double dt = std::clamp(director.timeToNextEvent(), kShortestStep, kLongestStep);
            director.step(dt);
            waited += dt;
        }
        return Wait::Stuck;
    }

    const rules::Board& board() const override { return manager().play.board(); }
    rules::Game game() const override { return GameStore::loadGame(); }

    // Returns the tiles the taps took off the board; a clear that ends the stage deals the next
    // board at once, and then the tiles left are the stage's remaining ones.
    int clearGroupAt(int cell) override {
        if (board().group(cell).size() < 2) return 0;
        const int before = board().tileCount();
        // Double-tap mode: the first tap selects, the second clears.
        tapCell(cell);
        tapCell(cell);
        const bool stageEnded = manager().play.phase() == rules::Play::Phase::Waiting;
        return before - (stageEnded ? tilesLeft() : board().tileCount());
    }

    bool hammerAt(int cell) override {
        if (!press("btnHammer") || !screen_->isHammerMode) return false;
        tapCell(cell);
        return true;
    }

    bool dice() override {
        const int stars = game().stars;
        return press("btnDice") && game().stars < stars;
    }

    int tilesLeft() const override { return static_cast<int>(manager().remainMahjongs.size()); }

private:
    MahjongManager& manager() const { return *screen_->mahjongManager; }

    bool takesTouches() const {
        const auto& shield = manager().animController->touchShield;
        return manager().canTouch && !(shield && shield->isVisible()) && !engine::Director::shared().isInTransition();
    }

    void tapCell(int cell) {
        const engine::Vec2 point =
            manager().convertToWorldSpace(manager().cellCentre(rules::Board::rowOf(cell), rules::Board::colOf(cell)));
        auto& director = engine::Director::shared();
        director.touchBegan(0, point);
        director.touchEnded(0, point);
    }

    // Presses the visible button of that name at its centre, as the script runner does.
    static bool press(const std::string& button) {
        ScriptRunner runner;
        std::string error;
        return runner.load("press " + button + "\n", error) && !runner.update(0.0) && !runner.failed();
    }

    std::shared_ptr<SceneGame> screen_;
};

}  // namespace

std::unique_ptr<Table> makeScreenTable(uint64_t seed) { return std::make_unique<ScreenTable>(seed); }

}  // namespace sim
