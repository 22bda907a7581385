// The game in a real window under a virtual X server, with every frame drawn by changes compared
// with the whole frame drawn again: splash, menu with its light, the board sliding in, a clear with
// a fall and a column shift, the pause screen fading in and out; with either renderer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "app_run_helpers.h"

namespace {

// A full board with one group: column 3 holds its two lower tiles only, so clearing the group
// empties that column (the columns right of it shift left) and drops tiles in columns 4 and 5.
std::string boardWithAFallAndAShift() {
    std::string board(100, '9');
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 10; ++c) {
            if (c == 3 && r > 1) continue;
            board[size_t(r * 10 + c)] = char('0' + (r + 2 * c) % 5);
        }
    }
    board[3] = board[13] = board[4] = '0';
    return board;
}

TEST(WindowDrawing, EveryFrameDrawnByChangesIsTheWholeFrame) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    for (const char* renderer : {"software", "gpu"}) {
        SCOPED_TRACE(renderer);
        TempDir game;
        writeStore(game.path(), {{"canContinue", true},
                                 {"currentStage", 1},
                                 {"currentScore", 0},
                                 {"mahjong", boardWithAFallAndAShift()}});
        const Point group = cellCentre(0, 3);
        const std::string script = game.path() + "/drawing.script";
        std::ofstream(script) << "wait 2.5\npress btnContinueEN\nwait 1.5\ntap " << group.x << " "
                              << group.y << "\ntap " << group.x << " " << group.y
                              << "\nwait 1.5\npress btnPause\nwait 0.8\npress btnClose\nwait 1\n";
        const std::string log = game.path() + "/window.log";
        const std::string cmd =
            "SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LANTILO_CHECK_DRAWING=1 timeout 120 xvfb-run "
            "-a -s "
            "'-screen 0 800x1400x24' " +
            std::string(LANTILO_BIN) + " --verbose --renderer " + renderer + " --data-dir " +
            game.path() + " --script " + script + " > " + log + " 2>&1";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        const std::string text = readText(log);
        ASSERT_EQ(WEXITSTATUS(status), 0) << text;
        EXPECT_NE(text.find(std::string("renderer: ") + renderer), std::string::npos) << text;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            text, m, std::regex("drawing check: (\\d+) frames compared .*, (\\d+) differed")))
            << text;
        EXPECT_GT(std::stoi(m[1]), 30) << "frames of about 8 s, however fast this machine draws";
        EXPECT_EQ(std::stoi(m[2]), 0) << text;
    }
}

}  // namespace
