// A compact copy of the board rules for fast search: 100 cells, groups, clear, gravity, column shift.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// One group of equal, orthogonally connected tiles: the first cell found in scan order (row by
// row from the bottom, columns from the left), its kind and its size.
struct Group {
    int cell;
    int kind;
    int size;
    bool operator==(const Group&) const = default;
};

class BoardModel {
public:
    static constexpr int kRows = 10;
    static constexpr int kCols = 10;
    static constexpr int kCells = kRows * kCols;
    static constexpr int kKinds = 5;
    static constexpr uint8_t kEmpty = 9;
    // The stage-end bonus is ScoreManager::getBonusScore(tiles left, kBonusBase).
    static constexpr int kBonusBase = 2000;

    BoardModel();
    // The board of a board text (100 characters of '0'..'4' or '9', index row * 10 + col, row 0
    // at the bottom); nullopt for any other text or one that breaks gravity or packing.
    static std::optional<BoardModel> fromText(const std::string& text);
    std::string toText() const;

    int kindAt(int row, int col) const { return cells_[row * kCols + col]; }
    bool isLive(int cell) const { return cells_[cell] != kEmpty; }
    int tileCount() const;
    // Tiles of each kind.
    std::array<int, kKinds> kindCounts() const;

    // Every group of two or more tiles, in scan order of their first cell.
    std::vector<Group> groups() const;
    // Cells of the group holding `cell` (just `cell` when it has no equal neighbour); empty when
    // the cell holds no tile.
    std::vector<int> groupCells(int cell) const;
    // True while two equal tiles touch: the stage goes on.
    bool hasMove() const;

    // Clears the group holding `cell` when it has two or more tiles; returns the tiles cleared
    // (0, changing nothing, for a lone tile or an empty cell).
    int clearGroup(int cell);
    // Removes the one tile at `cell`, as the hammer does; false for an empty cell.
    bool removeTile(int cell);

    bool operator==(const BoardModel&) const = default;

private:
    // Empties the given cells, lets the tiles above fall and closes empty columns to the left.
    void removeCells(const std::vector<int>& cells);
    // Fills `out` with the group of `cell`, marking its cells in `seen`.
    void collectGroup(int cell, std::array<bool, kCells>& seen, std::vector<int>& out) const;

    std::array<uint8_t, kCells> cells_;
};

}  // namespace sim
