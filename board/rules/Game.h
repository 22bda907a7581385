// The game's numbers as a value: stage, score, best score, stars, the stage a continue replays and
// the score it restores, and whether a game is running; with the rules that change them.
#pragma once

namespace rules {

// How a stage ended: the bonus added, the target it was measured against, passed or lost, and
// whether the total is a new best score.
struct StageEnd {
    int bonus = 0;
    int target = 0;
    bool passed = false;
    bool newBest = false;
};

// A paid continue: the score label counts from the lost stage's final total back to the score the
// stage began with.
struct Restart {
    int fromScore = 0;
    int toScore = 0;
};

struct Game {
    int stage = 1;           // the stage being played
    int score = 0;           // total of the game, bonuses included
    int lastStage = 1;       // the stage last lost: a continue replays it
    int lastScore = 0;       // total at the end of the last passed stage: a continue restores it
    int maxScore = 0;        // best total at the end of a passed stage
    int stars = 0;
    bool canContinue = false;  // a game is running (and, at a stage end, goes on)

    // The same game with every number inside its range (a damaged or edited save).
    Game clamped() const;
    int target() const;
    bool reachedTarget() const;

    // A new game from stage 1 with no score; stars and the best score stay.
    void startNew();
    void addPoints(int points);
    // Adds the bonus for `tilesLeft` tiles and settles the stage against its target: passed goes
    // on to the next stage, lost remembers the stage for a continue and goes back to stage 1.
    StageEnd settleStage(int tilesLeft);
    // Takes `cost` stars; false, with nothing taken, when there are fewer.
    bool spendStars(int cost);
    void addStars(int count);
    // Replays the lost stage from the score it began with (the continue's stars already paid).
    Restart restartLostStage();

    bool operator==(const Game&) const = default;
};

}  // namespace rules
