// The display a window is on goes away (its X server stops, as when a session ends): the game
// ends within seconds instead of waiting for the server forever, and its store stays whole.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app_run_helpers.h"

namespace {

TEST(WindowDisplayLost, TheGameEndsAndItsStoreStaysWhole) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    TempDir dir;
    const std::string d = dir.path();
    writeStore(d, {{"canContinue", true}, {"currentStage", 3}, {"mahjong", losingBoard()}});
    // The server picks a free display and says which; the game runs on it for three seconds, is
    // clicked (the window is busy drawing), and the server is stopped. The script's status: 0
    // when the game ended within ten seconds.
    std::ofstream(d + "/session.sh")
        << "Xvfb -displayfd 3 -screen 0 800x1100x24 3>" << d << "/display 2>/dev/null &\n"
        << "server=$!\n"
        << "for i in $(seq 100); do [ -s " << d << "/display ] && break; sleep 0.1; done\n"
        << "DISPLAY=:$(cat " << d << "/display) SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11 "
        << LANTILO_BIN << " --data-dir " << d << " > " << d << "/window.log 2>&1 &\n"
        << "game=$!\nsleep 3\n"
        << "DISPLAY=:$(cat " << d << "/display) xdotool mousemove 320 600 click 1\n"
        << "sleep 0.05\nkill $server\n"
        << "for i in $(seq 100); do kill -0 $game 2>/dev/null || exit 0; sleep 0.1; done\n"
        << "kill -9 $game\nexit 1\n";
    const int status = std::system(("timeout 60 sh " + d + "/session.sh").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "still running ten seconds after the display went away\n"
                                      << readText(d + "/window.log");
    const nlohmann::json store = readStore(d);
    EXPECT_TRUE(store.value("canContinue", false));
    EXPECT_EQ(store.value("currentStage", 0), 3);
    EXPECT_EQ(store.value("mahjong", std::string()), losingBoard());
}

}  // namespace
