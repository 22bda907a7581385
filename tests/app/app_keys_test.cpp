// The game played by keys alone through scripts: a whole stage from the menu, and the key verb's
// own errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_run_helpers.h"
#include "board/rules/Board.h"

namespace {

std::string repeat(const std::string& line, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += line;
    return out;
}

// Keys that take the cursor from anywhere to the bottom-left tile, then to (row, col): tiles lie
// packed down and to the left, so the bottom row has a tile in every column that has any.
std::string cursorTo(int row, int col) {
    return repeat("key Left\n", 9) + repeat("key Down\n", 9) + repeat("key Right\n", col) +
           repeat("key Up\n", row);
}

TEST(AppKeys, AWholeStagePlayedByKeysFromTheMenu) {
    TempDir dir;
    // Enter on the menu shows the focus (on the play button), Enter again starts a game.
    const GameRun start =
        runGame(dir.path(), "wait 2\nkey Return\nkey Return\nwait 4\n", {"--seed", "7"});
    ASSERT_EQ(start.status, 0) << start.log;
    const nlohmann::json dealt = readStore(dir.path());
    ASSERT_TRUE(dealt.value("canContinue", false));
    auto board = rules::Board::fromText(dealt.value("mahjong", ""));
    ASSERT_TRUE(board);

    // A greedy player's stage: the largest group each time, until no move is left.
    std::string script =
        "wait 2\nkey Down\nkey Return\nwait 1\nkey Left\n";  // continue; show the cursor
    int score = 0, moves = 0;
    while (board->hasMove()) {
        rules::GroupInfo best;
        for (const rules::GroupInfo& g : board->groups())
            if (g.size > best.size) best = g;
        script += cursorTo(rules::Board::rowOf(best.cell), rules::Board::colOf(best.cell)) +
                  "key space\nkey Return\nwait 3\n";
        score += 5 * best.size * best.size;
        board->clear(board->group(best.cell));
        ++moves;
    }
    const int left = board->tileCount();
    score += std::max(0, 2000 - 20 * left * left);
    ASSERT_GE(score, 1000) << "this deal passes stage 1 greedily";
    script += "wait 15\n";  // the stage's end: blink, bonus, fireworks, the next stage's opening

    const GameRun play = runGame(dir.path(), script, {"--seed", "7"});
    ASSERT_EQ(play.status, 0) << play.log;
    const nlohmann::json store = readStore(dir.path());
    EXPECT_EQ(store.value("currentScore", -1), score)
        << moves << " moves, " << left << " tiles left";
    EXPECT_EQ(store.value("currentStage", -1), 2);
    EXPECT_EQ(store.value("MAX_SCORE", -1), score);
    EXPECT_EQ(std::string(store.value("mahjong", "")).find('9'), std::string::npos)
        << "stage 2's new deal";
}

TEST(AppKeys, KeyLinesNameAKeySdlKnows) {
    const struct {
        const char* line;
        bool valid;
    } lines[] = {
        {"key Right", true},  {"key space", true}, {"key Escape", true},
        {"key RETURN", true}, {"key d", true},     {"key F5", true},
        {"key Rigth", false}, {"key", false},      {"key Left Right", false},
    };
    for (const auto& l : lines) {
        SCOPED_TRACE(l.line);
        TempDir dir;
        const GameRun run = runGame(dir.path(), std::string("wait 2\n") + l.line + "\n");
        if (l.valid) {
            EXPECT_EQ(run.status, 0) << run.log;
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.log.find("script line 2: 'key' needs one SDL key name"),
                      std::string::npos)
                << run.log;
        }
    }
}

}  // namespace
