// Test fixture for the board rules: a headless scene holding a real manager, boards from pictures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/MahjongManager.h"
#include "engine/core/Audio.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "tests/board/rules/rules_helpers.h"

namespace boardtest {

// Boards drawn as text pictures, as the rule tests draw them.
using rulestest::Picture;
using rulestest::pairAndIsolated;
using rulestest::pictureFromText;
using rulestest::textFromPicture;

// Every picture the tests load has this size.
inline constexpr float kTileWidth = 70.f;
inline constexpr float kTileHeight = 88.f;

// Stores the picture's text under "mahjong" (with a flush).
void storeBoard(const Picture& picture);

// A cell of the grid, for expected lists.
struct Cell {
    int row;
    int col;
    bool operator==(const Cell&) const = default;
};
// A record's cell and pending move distance, for expected move lists.
struct Move {
    int row;
    int col;
    int moveCount;
    bool operator==(const Move&) const = default;
};
std::vector<Cell> cellsOf(const MahjongList& list);
std::vector<Move> movesOf(const MahjongList& list);
void PrintTo(const Cell& c, std::ostream* os);
void PrintTo(const Move& m, std::ostream* os);

// True when the grid has no null cell and obeys gravity and packing; otherwise says why.
::testing::AssertionResult boardInvariantsHold(const MahjongManager& manager);

class BoardFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override;
    void TearDown() override;

    // Empties the store and reopens it on a fresh file in the test's folder.
    void resetStore();
    // True when the store file on disk holds exactly the values in memory: nothing unflushed.
    ::testing::AssertionResult storeIsFlushed() const;
    // Stores the picture and builds it with initMahjongs.
    void build(const Picture& picture, bool isNewStage = false);
    // Steps the director frame by frame for about `seconds` of virtual time.
    void advance(double seconds);
    // Steps frame by frame until `done` holds (at most `limit` seconds); returns the virtual time
    // elapsed since the call, or a negative value when it never held.
    double timeUntil(const std::function<bool()>& done, double limit = 20.0);
    // Steps until every pending callback and animation has run.
    void settle();

    // A tap on the cell through the board's play API, in the stored tap mode; true when it cleared.
    bool tap(int row, int col);
    // A confirmed clear of the group holding (row, col): two taps in double-tap mode.
    void clearGroupAt(int row, int col);
    // The hammer armed (with a star given for it) and brought down on (row, col).
    void hammerAt(int row, int col);
    // The picture's board shuffled by the rules with a deal stream of `seed`.
    static rules::Board shuffledWith(const Picture& picture, uint64_t seed);
    // The first seed whose deal stream makes the shuffle of the picture's board leave no pair.
    static uint64_t seedWhoseShuffleLeavesNoPair(const Picture& picture);

    const MahjongPtr& at(int row, int col) const { return manager->board[row][col]; }
    std::string storedText() const;
    int storedInt(const char* key, int def) const;
    bool hasLogLine(const std::string& line) const;
    int countLogLinesStartingWith(const std::string& prefix) const;
    // Virtual times at which the named sound effect was played.
    std::vector<double> effectTimes(const std::string& file) const;

    std::filesystem::path workDir;  // holds the store file
    std::shared_ptr<engine::RecordingAudio> audio;
    engine::ScenePtr scene;
    engine::LayerPtr layer;
    engine::LabelPtr scoreLabel, stageLabel, targetLabel;
    engine::NodePtr layerContinue;
    MahjongManagerPtr manager;
    std::vector<std::string> logLines;
};

}  // namespace boardtest
