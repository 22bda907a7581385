// Faithful games on the game screen (touches, animations, the shield, the store) against games on
// the rules core alone: the same seed plays the same moves to the same boards, scores and stars.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools_sim/sim_test_helpers.h"
#include "tools/sim/GamePlayer.h"

namespace simtest {
namespace {

bool usesTool(const std::vector<std::string>& moves, const std::string& tool) {
    return std::any_of(moves.begin(), moves.end(), [&](const std::string& m) { return m.rfind(tool, 0) == 0; });
}

// Games 0 and 1, and with the tools the first game (by the core's play) that uses each tool.
std::vector<int> sampleGames(const sim::GamePlayer& core, bool tools) {
    std::vector<int> games = {0, 1};
    for (const char* tool : {"dice", "hammer"}) {
        if (!tools) break;
        for (int game = 0; game < 500; ++game) {
            std::vector<std::string> moves;
            core.play(game, &moves);
            if (!usesTool(moves, tool)) continue;
            games.push_back(game);
            break;
        }
    }
    return games;
}

class FaithfulPlay : public SimFixture {};

TEST_F(FaithfulPlay, ScreenAndCorePlayTheSameGamesMoveByMove) {
    struct Case {
        const char* what;
        sim::StrategyKind strategy;
        int stageLimit;
        bool tools;
        int stars;
    };
    const Case cases[] = {
        {"greedy to the loss", sim::StrategyKind::Greedy, 0, false, 0},
        {"greedy with the tools", sim::StrategyKind::Greedy, 4, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sim::GamePlayer core({c.strategy, 1, c.stageLimit, c.tools, c.stars, false});
        const sim::GamePlayer screen({c.strategy, 1, c.stageLimit, c.tools, c.stars, true});
        const std::vector<int> games = sampleGames(core, c.tools);
        ASSERT_EQ(games.size(), c.tools ? 4u : 2u) << "a sample game for each tool";
        for (const int game : games) {
            SCOPED_TRACE(game);
            std::vector<std::string> onCore, onScreen;
            const sim::GameResult coreResult = core.play(game, &onCore);
            const sim::GameResult screenResult = screen.play(game, &onScreen);
            ASSERT_NE(screenResult.end, sim::GameResult::End::Failed) << screenResult.error;
            ASSERT_FALSE(onCore.empty());
            for (size_t move = 0; move < std::min(onCore.size(), onScreen.size()); ++move)
                ASSERT_EQ(onScreen[move], onCore[move]) << "first difference at move " << move;
            EXPECT_EQ(onScreen.size(), onCore.size());
            EXPECT_EQ(screenResult, coreResult);
        }
    }
}

}  // namespace
}  // namespace simtest
