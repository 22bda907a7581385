// The game's numbers as a value and the rules that change them.
#include "board/rules/Game.h"

#include "board/rules/Rules.h"
#include "board/rules/Score.h"

namespace rules {

// Keeps a game's totals with sums that stop at the range's end. When a stage ends, settleStage
// adds the bonus first, then measures the total against the target; the result either advances the
// stage or records what restartLostStage needs. A loss leaves lastScore alone, so that restart can
// bring the earlier total back.
Game Game::clamped() const {
    Game g = *this;
    g.stage = clampTo(stage, 1, kMostStage);
    g.lastStage = clampTo(lastStage, 1, kMostStage);
    g.score = clampTo(score, 0, kMostScore);
    g.lastScore = clampTo(lastScore, 0, kMostScore);
    g.maxScore = clampTo(maxScore, 0, kMostScore);
    g.stars = clampTo(stars, 0, kMostStars);
    return g;
}

int Game::target() const { return targetScore(stage); }

bool Game::reachedTarget() const { return score >= target(); }

void Game::startNew() {
    canContinue = true;
    stage = 1;
    score = 0;
    lastScore = 0;
}

void Game::addPoints(int gained) { score = addWithin(score, gained, 0, kMostScore); }

StageEnd Game::settleStage(int tilesLeft) {
    StageEnd end;
    end.bonus = bonus(tilesLeft, kBonusBase);
    end.target = target();
    // The bonus counts towards the target: 3 tiles left give 2000 − 20 × 9 = 1820, enough alone
    // for stage 1's 1000.
    score = addWithin(score, end.bonus, 0, kMostScore);
    end.passed = score >= end.target;
    if (!end.passed) {
        canContinue = false;
        // Must come before stage is reset, or a continue would replay stage 1.
        lastStage = stage;
        stage = 1;
        return end;
    }
    canContinue = true;
    stage = addWithin(stage, 1, 1, kMostStage);
    lastScore = score;
    end.newBest = score > maxScore;
    if (end.newBest) maxScore = score;
    return end;
}

bool Game::spendStars(int cost) {
    if (stars < cost) return false;
    stars -= cost;
    return true;
}

void Game::addStars(int count) { stars = addWithin(stars, count, 0, kMostStars); }

Restart Game::restartLostStage() {
    // Built before score is overwritten.
    const Restart restart{score, lastScore};
    stage = lastStage;
    score = lastScore;
    canContinue = true;
    return restart;
}

}  // namespace rules
