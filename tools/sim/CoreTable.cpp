// The simulated player's table on the rules core alone: no engine, no scene, no clock.
#include <memory>

#include "board/rules/Play.h"
#include "engine/core/Random.h"
#include "tools/sim/Table.h"

namespace sim {
namespace {

// Drives one rules::Play with one random stream, seeded once and shared by deals, taps and dice.
// The same seed therefore repeats a game only if the same calls come in the same order.
class CoreTable final : public Table {
public:
    explicit CoreTable(uint64_t seed) : stream_(seed) {}

    void startNewGame(int stars) override {
        play_.game.stars = stars;
        play_.newGame(random_);
        play_.startStage(random_);
    }

    // The next stage starts here rather than in the move that ended the last one, so a caller can
    // still read the finished stage's results between the two.
    Wait waitForTurn() override {
        if (play_.phase() == rules::Play::Phase::Playing) return Wait::Turn;
        if (!play_.game.canContinue) return Wait::Lost;
        play_.startStage(random_);
        return Wait::Turn;
    }

    const rules::Board& board() const override { return play_.board(); }
    rules::Game game() const override { return play_.game; }

    int clearGroupAt(int cell) override {
        const rules::Tap tap = play_.tap(cell, false, random_);
        return tap.kind == rules::Tap::Kind::Cleared ? remember(tap.clear) : 0;
    }

    // The hammer takes two steps, arming it and then tapping the cell. A tap that clears nothing
    // must not leave it armed, or the next plain tap would be taken as a hammer blow.
    bool hammerAt(int cell) override {
        if (play_.pressHammer().kind != rules::HammerPress::Kind::Armed) return false;
        const rules::Tap tap = play_.tap(cell, false, random_);
        if (tap.kind == rules::Tap::Kind::Cleared) {
            remember(tap.clear);
            return true;
        }
        play_.pressHammer();  // unpaid: disarm again
        return false;
    }

    bool dice() override {
        const rules::Shuffle shuffle = play_.pressDice(random_);
        if (shuffle.kind != rules::Shuffle::Kind::Shuffled) return false;
        // Recorded for dice as well as clears, so tilesLeft() follows the latest successful move.
        tilesLeft_ = static_cast<int>(shuffle.after.test.passed.size());
        return true;
    }

    int tilesLeft() const override { return tilesLeft_; }

private:
    int remember(const rules::Clear& clear) {
        tilesLeft_ = static_cast<int>(clear.after.test.passed.size());
        return static_cast<int>(clear.cells.size());
    }

    // Must stay declared before `random_`, which is built from it; members are initialised in
    // declaration order.
    engine::Random stream_;
    rules::RandomFrom<engine::Random> random_{stream_};
    rules::Play play_;
    int tilesLeft_ = 0;
};

}  // namespace

std::unique_ptr<Table> makeCoreTable(uint64_t seed) { return std::make_unique<CoreTable>(seed); }

}  // namespace sim
