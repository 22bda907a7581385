// What one simulated game produced, stage by stage.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct StageResult {
    int stage = 0;
    bool passed = false;
    int points = 0;     // group points made in the stage, bonus not included
    int tilesLeft = 0;  // tiles on the board when the stage ended
    int bonus = 0;      // stage-end bonus added to the score
    int moves = 0;      // groups cleared
    int dice = 0;       // dice used in the stage
    int hammers = 0;    // hammers used in the stage
    bool operator==(const StageResult&) const = default;
};

struct GameResult {
    // How the game ended: lost a stage (continue dialog shown), stopped after the stage limit, or
    // failed (error says why; the stages played until then are kept).
    enum class End { Lost, StageLimit, Failed };

    int index = 0;
    End end = End::Lost;
    int finalScore = 0;
    std::vector<StageResult> stages;
    std::string error;
    bool operator==(const GameResult&) const = default;
};

}  // namespace sim
