// The 10 x 10 board as a value: the kind of every cell, the groups in the order the game finds
// them, a clear with its falls and column shifts as data, the move test with the hint, dealing,
// shuffling and the hammer's suggestion. Cell index row × 10 + col, row 0 at the bottom.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/rules/FixedList.h"
#include "board/rules/RandomSource.h"
#include "board/rules/Rules.h"

namespace rules {

using CellList = FixedList<std::uint8_t, kCells>;

// One tile's move in a collapse: from a cell to another, `distance` rows down or columns left.
struct Move {
    std::uint8_t from = 0;
    std::uint8_t to = 0;
    std::uint8_t kind = 0;
    std::uint8_t distance = 0;
    bool operator==(const Move&) const = default;
};
using MoveList = FixedList<Move, kCells>;

// What a clear moved. A tile that falls and then shifts is in both lists: first from its cell
// before the fall, then from the cell the fall brought it to.
struct Collapse {
    MoveList falls;   // column by column from the left, bottom to top within a column
    MoveList shifts;  // the same order, taken after the falls
    int minCol = 0;   // the cleared cells' column range
    int maxCol = 0;
};

// The move test. Not over: `hint` is the group of the first tile, scanning columns from the left
// and each column from the bottom, with an equal right or upper neighbour. Over: no two equal
// tiles touch, and `passed` holds every live tile in that scan order.
struct MoveTest {
    bool over = false;
    bool scannedAllColumns = false;  // over, and every column held tiles
    CellList hint;
    CellList passed;                 // tiles the scan passed over before it stopped
};

// A group of two or more tiles for players that choose among them: its first cell in reading
// order (row by row from the bottom, left to right), its kind and its size.
struct GroupInfo {
    std::uint8_t cell = 0;
    std::uint8_t kind = 0;
    std::uint8_t size = 0;
    bool operator==(const GroupInfo&) const = default;
};
using GroupInfos = FixedList<GroupInfo, kCells / 2>;

// A set of cells as bits: bit i for cell i.
using CellBits = unsigned __int128;

// The groups as groups() lists them, each with its cells: what a player that clears many groups
// ahead needs to clear one without searching for it again.
struct GroupSet {
    GroupInfos infos;
    std::array<CellBits, kCells / 2> cells;  // cells[i]: the cells of infos[i]
};

class Board {
public:
    static constexpr int cellOf(int row, int col) { return row * kCols + col; }
    static constexpr int rowOf(int cell) { return cell / kCols; }
    static constexpr int colOf(int cell) { return cell % kCols; }

    // An empty board.
    Board();
    // The board of a board text: 100 characters '0'..'4' or '9', live tiles packed down and to
    // the left; nothing for any other text.
    static std::optional<Board> fromText(std::string_view text);
    // A full board of uniformly drawn kinds, one draw per cell in cell order.
    static Board deal(RandomSource& random);
    std::string text() const;

    int kindAt(int cell) const { return kinds_[cell]; }
    bool isLive(int cell) const { return kinds_[cell] != kEmptyKind; }
    // The cell at (row, col) when it holds a tile; -1 off the board or on an empty cell.
    int liveCellAt(int row, int col) const;
    int tileCount() const;
    std::array<int, kKinds> kindCounts() const;

    // The group of equal, orthogonally connected tiles holding `cell`, depth first trying up,
    // down, left, right at every tile, starting with `cell` itself; empty for an empty cell.
    CellList group(int cell) const;
    // True when the tile has no orthogonal neighbour of its kind.
    bool isIsolated(int cell) const;
    GroupInfos groups() const;
    // The same groups with their cells, written into `set`.
    void listGroups(GroupSet& set) const;
    bool hasMove() const;
    MoveTest findMove() const;

    // Removes the cells (a group, or the one hammered tile, still live): the tiles above fall, then
    // columns right of an emptied one shift left. Returns what moved.
    Collapse clear(const CellList& cells);
    // Removes group `index` of `groups` (this board's groups as listGroups() lists them) as clear()
    // does, without listing what moved, and writes the new board's groups into `after` (another
    // set), searching again only around the columns that changed: for players that clear many
    // groups ahead.
    void removeGroup(const GroupSet& groups, size_t index, GroupSet& after);
    // Swaps every live tile's kind with a drawn one's (the draw may be itself), in reading order.
    // Returns the live cells in that order.
    CellList shuffle(RandomSource& random);
    // The hammer's suggestion: the first isolated tile in reading order from the middle of the
    // live tiles on, wrapping around; else the first tile. -1 on an empty board.
    int hammerPick() const;

    bool operator==(const Board&) const = default;

private:
    void collectGroup(int cell, std::array<bool, kCells>& visited, CellList& group) const;
    // Removes `cells`, whose columns are the bits of `columns`: the falls, then the shifts, each
    // move made as it is told to `moved(move, isShift)`. Returns the first column tiles shifted
    // into, kCols when none did.
    template <class Moved>
    int fallAndShift(CellBits cells, unsigned columns, Moved moved);

    std::array<std::uint8_t, kCells> kinds_;
};

}  // namespace rules
