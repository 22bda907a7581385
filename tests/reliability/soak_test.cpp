// Soak: whole games on the real screens, stage after stage, with every check after every move.
// LANTILO_SOAK_STAGES sets the length (scripts/soak.sh runs 1,000 under the sanitizers).
#include <gtest/gtest.h>

#include <iostream>

#include "app_run_helpers.h"
#include "reliability_helpers.h"
#include "soak_helpers.h"

namespace reliability {
namespace {

TEST(Soak, StagesOfFullGamesKeepTheBoardTheScreenAndTheStoreInStep) {
    const int stages = envCount("LANTILO_SOAK_STAGES", 30);
    const int seed = envCount("LANTILO_SOAK_SEED", 1);
    TempDir dir;
    SoakPlayer player(static_cast<uint64_t>(seed), dir.path());
    const bool clean = player.play(stages);
    const SoakFigures& f = player.figures();
    std::cout << "soak: " << f.stages << " stages (" << f.passed << " passed, " << f.lost << " lost), "
              << f.games << " games, " << f.moves << " moves, " << f.dice << " dice, " << f.hammers
              << " hammers, " << f.continues << " continues, " << f.pauses << " pauses, " << f.frames
              << " frames (" << f.frames / 60 / 60 << " minutes of play)\n";
    EXPECT_TRUE(clean) << player.problem();
    EXPECT_EQ(f.stages, stages);
}

}  // namespace
}  // namespace reliability
