// What the simulated player plays on: the rules core alone (fast, any number at once), or the
// real game screen with its board manager and animations on the virtual clock (faithful). Both
// ask the same rules; a game dealt from the same seed plays the same on either.
#pragma once

#include <cstdint>
#include <memory>

#include "board/rules/Board.h"
#include "board/rules/Game.h"

namespace sim {

class Table {
public:
    enum class Wait { Turn, Lost, Stuck };

    virtual ~Table() = default;
    // A new game as the main menu starts one, with `stars` to spend.
    virtual void startNewGame(int stars) = 0;
    // Until the player may act: a turn in the stage (a passed stage goes on to the next), the
    // continue dialog of a lost stage, or a board that never comes back.
    virtual Wait waitForTurn() = 0;
    virtual const rules::Board& board() const = 0;
    virtual rules::Game game() const = 0;
    // A confirmed clear of the group holding `cell`; returns the tiles cleared (0 for a lone tile).
    virtual int clearGroupAt(int cell) = 0;
    // The hammer on the tile at `cell`, paid for; false, with nothing done, when short of stars.
    virtual bool hammerAt(int cell) = 0;
    // The dice, paid for; false, with nothing done, when short of stars.
    virtual bool dice() = 0;
    // Tiles left on the board when the last stage ended.
    virtual int tilesLeft() const = 0;
};

// The rules core alone; game `seed` deals from its own stream, so tables play side by side.
std::unique_ptr<Table> makeCoreTable(uint64_t seed);
// The game screen in this process's engine (one at a time); the engine's streams are seeded.
std::unique_ptr<Table> makeScreenTable(uint64_t seed);

}  // namespace sim
