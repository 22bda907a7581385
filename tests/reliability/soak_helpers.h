// A tireless player for soak runs: plays the real menu and game screens frame by frame with full
// animations, tools, pauses and the continue dialog, and checks the board after every move.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

class SceneGame;
class MahjongManager;

namespace reliability {

struct SoakFigures {
    int stages = 0;  // stage ends seen
    int passed = 0;
    int lost = 0;
    int games = 0;
    int moves = 0;
    int dice = 0;
    int hammers = 0;
    int continues = 0;
    int pauses = 0;
    long long frames = 0;
};

class SoakPlayer {
public:
    // Sets up the engine headless (real layouts and picture sizes, no sound) with the store in
    // `dataDir`, and shows the main menu.
    SoakPlayer(uint64_t seed, const std::string& dataDir);
    ~SoakPlayer();
    SoakPlayer(const SoakPlayer&) = delete;
    SoakPlayer& operator=(const SoakPlayer&) = delete;

    // Plays until `stages` stages have ended; false at the first problem (see problem()).
    bool play(int stages);
    const SoakFigures& figures() const { return figures_; }
    const std::string& problem() const { return problem_; }

private:
    void actOnMenu();
    void actOnGame(SceneGame& screen);
    void startMove(SceneGame& screen);
    void tapCell(const MahjongManager& board, int cell);
    bool press(const std::string& button);
    // Checks of the board right after a move and once its animations are over.
    void checkMove(const MahjongManager& board, const std::string& before, int removed, int stageBefore,
                   int scoreBefore);
    void checkShownBoard(const MahjongManager& board);
    void fail(const std::string& what);

    std::mt19937 rng_;
    SoakFigures figures_;
    std::string problem_;
    std::vector<std::string> logLines_;
    int idleFrames_ = 0;
    long long settleFrames_ = 0;
    bool shownChecked_ = false;
};

}  // namespace reliability
