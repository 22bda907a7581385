// A game being played, with every action a player can take.
#include "board/rules/Play.h"

#include <limits>

#include "board/rules/Rules.h"
#include "board/rules/Score.h"

namespace rules {

// Runs a game in two phases: setBoard, newGame and a stage's end leave it Waiting, startStage
// makes it Playing, and taps, hammer and dice are refused until then. Clears and shuffles both
// finish in endOfMove, which looks for a remaining move and, finding none, settles the score and
// deals the next board. After a loss, pressRetry only restores the numbers; startStage must still
// follow.
void Play::setBoard(const Board& board) {
    board_ = board;
    phase_ = Phase::Waiting;
}

void Play::newGame(RandomSource& random) {
    board_ = Board::deal(random);
    game.startNew();
    phase_ = Phase::Waiting;
    hammerArmed_ = false;
    clickCount_ = 0;
    selection_.clear();
    previous_.clear();
    hint_.clear();
}

StageStart Play::startStage(RandomSource& random) {
    StageStart start;
    start.test = board_.findMove();
    if (start.test.over) {
        // As on a freshly built screen: nothing selected, the count at 0.
        start.redealt = true;
        // Copied before the loop overwrites start.test with the tests of the new deals.
        start.deadTest = start.test;
        clickCount_ = 0;
        selection_.clear();
        previous_.clear();
        while (start.test.over) {
            board_ = Board::deal(random);
            start.test = board_.findMove();
        }
    }
    hint_ = start.test.hint;
    phase_ = Phase::Playing;
    return start;
}

bool Play::sameGroup(const CellList& first, const CellList& second) {
    if (first.size() < 2 || second.size() < 2) return false;
    for (const auto cell : first)
        if (!second.contains(cell)) return false;
    return true;
}

Tap Play::tap(int cell, bool doubleTap, RandomSource& random) {
    Tap tap;
    if (phase_ != Phase::Playing) return tap;
    const bool onTile = cell >= 0 && cell < kCells && board_.isLive(cell);
    if (hammerArmed_) {
        if (!onTile) {
            tap.kind = Tap::Kind::HammerMissed;
            return tap;
        }
        if (!game.spendStars(kHammerCost)) {
            tap.kind = Tap::Kind::HammerUnpaid;
            return tap;
        }
        selection_.clear();
        // The selection is set directly, without the group search, so the hammer can take a lone
        // tile; it scores 5 × 1² = 5.
        selection_.push_back(static_cast<std::uint8_t>(cell));
        hammerArmed_ = false;
        tap.kind = Tap::Kind::Cleared;
        tap.byHammer = true;
        tap.group = selection_;
        tap.clear = clearSelection(random);
        return tap;
    }
    if (!onTile) {
        clickCount_ = 0;
        tap.kind = Tap::Kind::OffTiles;
        return tap;
    }
    // Has to happen before selection_ is replaced, since the double-tap check below compares the
    // two.
    previous_ = selection_;
    selection_ = board_.group(cell);
    tap.group = selection_;
    if (selection_.size() < 2) {
        clickCount_ = 0;
        tap.kind = Tap::Kind::LoneTile;
        return tap;
    }
    if (doubleTap) {
        clickCount_ = addWithin(clickCount_, 1, 0, std::numeric_limits<int>::max());
        // Tapping group A, then B, brings the count to 2, but the groups differ, so B is only
        // selected; another tap on B clears it. The count matters after pressHammer, which resets
        // it and keeps the selection: the next tap on that same group counts 1 and only selects.
        if (!sameGroup(previous_, selection_) || clickCount_ <= 1) {
            tap.kind = Tap::Kind::Selected;
            return tap;
        }
        clickCount_ = 0;
    }
    tap.kind = Tap::Kind::Cleared;
    tap.clear = clearSelection(random);
    return tap;
}

Clear Play::clearSelection(RandomSource& random) {
    Clear clear;
    clear.cells = selection_;
    clear.scoreBefore = game.score;
    clear.points = points(static_cast<int>(selection_.size()));
    clear.collapse = board_.clear(selection_);
    game.addPoints(clear.points);
    // Runs after the points are added, so that a stage ending with this clear is settled on a
    // total that includes them.
    clear.after = endOfMove(random);
    // A cleared group is gone: the next tap starts a new selection.
    selection_.clear();
    return clear;
}

AfterMove Play::endOfMove(RandomSource& random) {
    AfterMove after;
    after.test = board_.findMove();
    if (!after.test.over) {
        hint_ = after.test.hint;
        return after;
    }
    after.scoreBeforeBonus = game.score;
    after.stageEnd = game.settleStage(static_cast<int>(after.test.passed.size()));
    // Replaces the board after a loss as well as a pass, so a continue plays a new deal; a deal
    // without a move is left for startStage to replace.
    board_ = Board::deal(random);
    hint_.clear();
    phase_ = Phase::Waiting;
    return after;
}

HammerPress Play::pressHammer() {
    HammerPress press;
    if (phase_ != Phase::Playing) return press;
    if (game.stars < kHammerCost) {
        press.kind = HammerPress::Kind::NoStars;
        return press;
    }
    // Arming takes no star, so disarming has none to give back; tap pays when the hammer hits a
    // tile.
    hammerArmed_ = !hammerArmed_;
    clickCount_ = 0;
    press.kind = hammerArmed_ ? HammerPress::Kind::Armed : HammerPress::Kind::Disarmed;
    return press;
}

Shuffle Play::pressDice(RandomSource& random) {
    Shuffle shuffle;
    if (phase_ != Phase::Playing) return shuffle;
    if (hammerArmed_) {
        shuffle.kind = Shuffle::Kind::HammerArmed;
        return shuffle;
    }
    if (!game.spendStars(kDiceCost)) {
        shuffle.kind = Shuffle::Kind::NoStars;
        return shuffle;
    }
    shuffle.kind = Shuffle::Kind::Shuffled;
    shuffle.cells = board_.shuffle(random);
    // Copied before endOfMove, which may put the next stage's board in board_.
    shuffle.shuffled = board_;
    shuffle.after = endOfMove(random);
    return shuffle;
}

Retry Play::pressRetry() {
    Retry retry;
    if (phase_ != Phase::Waiting || game.canContinue) return retry;  // only after a lost stage
    if (!game.spendStars(kRetryCost)) return retry;
    retry.paid = true;
    // This sets canContinue again, so a second press before the stage starts is refused and the
    // stars are paid once.
    retry.restart = game.restartLostStage();
    return retry;
}

}  // namespace rules
