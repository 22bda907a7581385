// A game being played: the board, the game's numbers and the player's input state (the selected
// group, the tap count of double-tap mode, the armed hammer), with every action a player can take.
// The game screen, the simulator and the tests all play through it; nothing here draws or waits.
#pragma once

#include <optional>

#include "board/rules/Board.h"
#include "board/rules/Game.h"
#include "board/rules/RandomSource.h"

namespace rules {

// After a move that can end the stage (a clear or a shuffle): the move test and, when the stage
// ended, how it ended; the next stage's board is dealt already then.
struct AfterMove {
    MoveTest test;
    int scoreBeforeBonus = 0;  // the total when the stage ended, before its bonus
    std::optional<StageEnd> stageEnd;
};

struct Clear {
    CellList cells;  // in clearing order, the tapped tile first
    Collapse collapse;
    int points = 0;
    int scoreBefore = 0;  // the total before the clear's points
    AfterMove after;
};

struct Tap {
    enum class Kind {
        Refused,       // no stage is being played
        OffTiles,      // no live tile there: the tap count starts again
        LoneTile,      // a tile without an equal neighbour: the tap count starts again
        Selected,      // a group is selected and waits for its confirming tap
        Cleared,       // a group, or the hammered tile, is cleared
        HammerMissed,  // the hammer is armed and no tile is there: it stays armed, nothing is paid
        HammerUnpaid,  // the hammer is armed but its star is missing: nothing happens
    };
    Kind kind = Kind::Refused;
    bool byHammer = false;
    CellList group;  // the group found: the lone tile alone, the selected or cleared group
    Clear clear;     // when cleared
};

struct HammerPress {
    enum class Kind { Refused, NoStars, Armed, Disarmed };
    Kind kind = Kind::Refused;
};

struct Shuffle {
    enum class Kind { Refused, HammerArmed, NoStars, Shuffled };
    Kind kind = Kind::Refused;
    CellList cells;  // the live cells whose kinds were swapped, in reading order
    Board shuffled;  // the board right after the shuffle (before a stage end deals the next one)
    AfterMove after;
};

struct Retry {
    bool paid = false;
    Restart restart;
};

struct StageStart {
    bool redealt = false;  // the board had no move: new deals replaced it
    MoveTest deadTest;     // when redealt: the test of the board that had no move
    MoveTest test;         // the test of the board the stage starts on, which has a move
};

class Play {
public:
    enum class Phase { Waiting, Playing };  // Waiting: before a stage starts, or after it ended

    Game game;

    const Board& board() const { return board_; }
    // The board the next stage starts on (a saved one, or a position to play).
    void setBoard(const Board& board);
    // A new game: its first board dealt, the game's numbers reset, no input pending.
    void newGame(RandomSource& random);
    // Starts the stage on the current board; a board without a move is dealt again until one has.
    StageStart startStage(RandomSource& random);

    // A tap on `cell` (-1 or an empty cell: off the tiles). Double-tap mode clears a group on the
    // second tap in a row on it; single-tap mode at once; the armed hammer clears one tile.
    Tap tap(int cell, bool doubleTap, RandomSource& random);
    // Arms the hammer, or disarms it; refused without a star.
    HammerPress pressHammer();
    // Pays for the dice and shuffles the board; ignored while the hammer is armed.
    Shuffle pressDice(RandomSource& random);
    // After a lost stage: pays for a continue and restores the lost stage's start; the stage
    // itself begins with startStage.
    Retry pressRetry();

    Phase phase() const { return phase_; }
    bool hammerArmed() const { return hammerArmed_; }
    int clickCount() const { return clickCount_; }
    const CellList& selection() const { return selection_; }
    const CellList& previousSelection() const { return previous_; }
    const CellList& hint() const { return hint_; }

    // Both lists hold two or more cells and every cell of `first` is in `second`.
    static bool sameGroup(const CellList& first, const CellList& second);

private:
    Clear clearSelection(RandomSource& random);
    AfterMove endOfMove(RandomSource& random);

    Board board_;
    Phase phase_ = Phase::Waiting;
    bool hammerArmed_ = false;
    int clickCount_ = 0;
    // Cells name the screen's records: between two taps tiles only change kind (a shuffle), never
    // place, so the same cells are the same records.
    CellList selection_;
    CellList previous_;
    CellList hint_;
};

}  // namespace rules
