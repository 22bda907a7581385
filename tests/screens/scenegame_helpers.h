// Test bed for the game screen: a headless director on the virtual clock, recorded sound, the real
// layouts and pictures, and taps and button presses made the way the script runner makes them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Audio.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Store.h"
#include "screens/SceneGame.h"

namespace scenegame_test {

// A board text from rows given top row first; rows above the given ones are empty.
std::string boardFromRows(const std::vector<std::string>& topFirst);

// Four rows: a pair of kind 0 at (0,0)-(0,1) ("group A"), a group of three of kind 1 at (0,4),
// (0,5), (1,5) ("group B"), a lone kind 0 at (2,8); every other tile has no equal neighbour.
// Rows 4 to 9 are empty.
extern const std::vector<std::string> kPlayRows;
// Four rows whose only move is the pair of kind 0 at (3,0)-(3,1): clearing it leaves 38 tiles
// without a move, so the stage ends with no bonus.
extern const std::vector<std::string> kLastMoveRows;
// A full board of mostly kind 0: every shuffle of it still has a move.
extern const std::vector<std::string> kCrowdedRows;

class SceneGameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A game at stage 2, begun with 1000 points, whose board has one move left (kLastMoveRows):
    // it scores 20 and the stage is lost.
    void storeLastMoveOfStageTwo(int stars);
    // Builds the game screen in a running scene of its own and lets it finish entering.
    SceneGame& startScreen(bool isNewStage = false);
    // Runs the director for whole 1/60 s frames.
    void advance(double seconds);
    // A finger down and up at a design point, or at the centre of a board cell.
    void tapPoint(const engine::Vec2& point);
    void tapCell(int row, int col);
    // Presses the topmost visible button of that name at its centre; false when there is none.
    bool press(const std::string& name);

    // Plays of the click sound so far.
    int clicks() const;
    // The screen's own labels (notices) showing exactly this text.
    int noticesShowing(const std::string& text) const;
    // Size of the group of the live tile in the cell, searched without touching the selection.
    size_t groupSize(int row, int col) const;
    int storedInt(const char* key, int def) const;
    bool loggedContaining(const std::string& part) const;
    // The value the store file on disk holds for a key (what a flush wrote), or none.
    std::optional<engine::Store::Value> onDisk(const std::string& key) const;

    MahjongManager& board() const { return *screen->mahjongManager; }

    std::shared_ptr<engine::RecordingAudio> audio;
    std::shared_ptr<SceneGame> screen;
    engine::ScenePtr menuScene;
    engine::ScenePtr pauseScene;
    std::vector<std::string> logLines;
    std::filesystem::path storeDir;
};

}  // namespace scenegame_test
