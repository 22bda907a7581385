// The game screen's stand-in for simulated play: a running scene holding the labels, a hidden
// continue layer and a real board manager, with the board-side steps of taps and tools.
#pragma once

#include "board/MahjongManager.h"
#include "board/ScoreManager.h"
#include "engine/core/Layer.h"

namespace sim {

class GameTable {
public:
    // Virtual seconds the board may stay busy before a wait gives up.
    static constexpr double kLongestWait = 600.0;
    static constexpr int kDiceCost = ScoreManager::kDiceCost;
    static constexpr int kHammerCost = ScoreManager::kHammerCost;

    enum class Wait { Touch, Lost, Stuck };

    // Resets the director and builds the scene with its manager; no board is built yet.
    GameTable();
    // Releases the scene and resets the director.
    ~GameTable();
    GameTable(const GameTable&) = delete;
    GameTable& operator=(const GameTable&) = delete;

    // Deals and starts a new game as the main menu's new game does, with `stars` in the store.
    void startNewGame(int stars);
    // Steps the clock from event to event (never less than 1/600 s nor more than 1 s at a time)
    // until the board takes touches, the game is lost, or kLongestWait has passed.
    Wait waitForTouchOrLoss();

    // A confirmed tap on the tile at `cell` (row * 10 + col): the group goes into sameMahjongs
    // and is cleared. Returns the tiles cleared (0, nothing done, for a lone tile).
    int clearGroupAt(int cell);
    // The hammer on the tile at `cell`, paying its star; false (nothing done) when short of stars.
    bool hammerAt(int cell);
    // The dice, paying its stars; false (nothing done) when short of stars.
    bool dice();

    MahjongManager& manager() { return *manager_; }
    bool isLost() const { return layerContinue_->isVisible(); }

private:
    engine::ScenePtr scene_;
    engine::NodePtr layerContinue_;
    MahjongManagerPtr manager_;
};

}  // namespace sim
