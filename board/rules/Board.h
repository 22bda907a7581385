// The 10 x 10 board as a value: the kind of every cell, the groups in the order the game finds
// them, a clear with its falls and column shifts as data, the move test with the hint, dealing,
// shuffling and the hammer's suggestion. Cell index row × 10 + col, row 0 at the bottom.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/rules/CellBits.h"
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

    int kindAt(int cell) const {
        const int code = codeAt(bitOfCell(cell));
        return code ? code - 1 : kEmptyKind;
    }
    bool isLive(int cell) const { return codeAt(bitOfCell(cell)) != 0; }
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
    bool hasMove() const;
    MoveTest findMove() const;

    // Removes the cells (a group, or the one hammered tile, still live): the tiles above fall, then
    // columns right of an emptied one shift left. Returns what moved.
    Collapse clear(const CellList& cells);

    // For players that play many moves ahead, cells as bits: the tiles of kind `kind` (the empty
    // cells for kEmptyKind); the starts of the groups of two or more, the tiles of a group with
    // none of the group left of them or below them (one or more a group, its first cell among
    // them); the group holding a live `cell`; and the removal of cells as clear() does it,
    // without listing what moved.
    CellBits tilesOf(int kind) const {
        if (kind == kEmptyKind) return kAllCells & ~live();
        // The cells whose planes hold the bits of the kind's code: a plane or, flipped, its
        // complement. The code has a bit set, so its plane, never flipped, keeps out every cell
        // without a tile and every guard bit.
        const std::array<CellBits, kCodePlanes>& flips = kPlaneFlips[kind];
        return (codePlanes_[0] ^ flips[0]) & (codePlanes_[1] ^ flips[1]) &
               (codePlanes_[2] ^ flips[2]);
    }
    CellBits groupStarts() const {
        // One with an equal neighbour right or above, and none left or below.
        const CellBits right = sameAsNeighbour<1>(), above = sameAsNeighbour<kBitStride>();
        return (right | above) & ~(right << 1) & ~(above << kBitStride);
    }
    CellBits groupOf(int cell) const { return spread(cellBit(cell), tilesOf(kindAt(cell))); }
    void remove(CellBits cells) {
        fall(cells);
        if (const unsigned emptied = emptiedColumns(cells)) closeUp(emptied);
    }
    // Swaps every live tile's kind with a drawn one's (the draw may be itself), in reading order.
    // Returns the live cells in that order.
    CellList shuffle(RandomSource& random);
    // The hammer's suggestion: the first isolated tile in reading order from the middle of the
    // live tiles on, wrapping around; else the first tile. -1 on an empty board.
    int hammerPick() const;

    bool operator==(const Board&) const = default;

private:
    // A cell's code: its tile's kind plus one, 0 for an empty cell.
    static constexpr int kCodePlanes = 3;  // bits of a code
    static_assert(kKinds < 1 << kCodePlanes && kCodePlanes == 3);
    // kPlaneFlips[kind][plane]: every cell where the kind's code lacks the plane's bit, else none.
    static constexpr std::array<std::array<CellBits, kCodePlanes>, kKinds> kPlaneFlips = [] {
        std::array<std::array<CellBits, kCodePlanes>, kKinds> flips{};
        for (int kind = 0; kind < kKinds; ++kind)
            for (int plane = 0; plane < kCodePlanes; ++plane)
                flips[kind][plane] = (kind + 1) >> plane & 1 ? 0 : ~CellBits{0};
        return flips;
    }();

    int codeAt(int bit) const {
        return static_cast<int>(codePlanes_[0].has(bit)) |
               static_cast<int>(codePlanes_[1].has(bit)) << 1 |
               static_cast<int>(codePlanes_[2].has(bit)) << 2;
    }
    CellBits live() const { return codePlanes_[0] | codePlanes_[1] | codePlanes_[2]; }

    void put(int cell, int kind);
    // The tiles whose neighbour kStep bits on has their code; a neighbour off the row lands on
    // a guard bit, or off the board, where every code is 0.
    template <int kStep>
    CellBits sameAsNeighbour() const {
        const CellBits differ = (codePlanes_[0] ^ (codePlanes_[0] >> kStep)) |
                                (codePlanes_[1] ^ (codePlanes_[1] >> kStep)) |
                                (codePlanes_[2] ^ (codePlanes_[2] >> kStep));
        return live() & ~differ;
    }
    // Changes every plane by `change`, written out.
    template <class Change>
    void changeEachSet(Change change) {
        codePlanes_[0] = change(codePlanes_[0]);
        codePlanes_[1] = change(codePlanes_[1]);
        codePlanes_[2] = change(codePlanes_[2]);
    }
    // Adds the tiles of `tiles` (the group's kind) reached from `cell`, depth first.
    void collectGroup(int cell, CellBits tiles, std::array<bool, kCells>& visited,
                      CellList& group) const;
    // Removes the live cells `removed`, the tiles above them falling: row by row from the highest
    // holding removed cells, the cells above that row's removed ones come one row down, in every
    // set (the rows below are not moved, so their removed cells stay where they were).
    void fall(CellBits removed) {
        for (CellBits rest = removed; rest;) {
            const CellBits row = rest & kRowsFrom[bits::highest(rest) / kBitStride];
            const CellBits above = cellsAbove(row);
            changeEachSet([&](CellBits cells) {
                return (cells & ~(row | above)) | ((cells & above) >> kBitStride);
            });
            rest &= ~row;
        }
    }
    // After the falls, the columns the removal emptied: those whose bottom tile it took.
    unsigned emptiedColumns(CellBits removed) const {
        return static_cast<unsigned>(removed & kBottomRow & ~live());
    }
    // Each emptied column, from the rightmost, takes the columns right of it one column left.
    void closeUp(unsigned emptied) {
        for (unsigned rest = emptied; rest;) {
            const int col = 31 - __builtin_clz(rest);
            rest &= ~(1u << col);
            const CellBits right = col + 1 < kCols ? kColumnsFrom[col + 1] : CellBits{0};
            changeEachSet([&](CellBits cells) {
                return (cells & ~kColumnsFrom[col]) | ((cells & right) >> 1);
            });
        }
    }

    // For each bit of a code, the cells whose code has it.
    std::array<StoredCells, kCodePlanes> codePlanes_{};
};

}  // namespace rules
