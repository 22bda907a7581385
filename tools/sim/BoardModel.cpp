// A compact copy of the board rules for fast search: 100 cells, groups, clear, gravity, column shift.
#include "tools/sim/BoardModel.h"

#include <algorithm>

namespace sim {

// The empty marker is 9, not 0, so the fill is needed: zeroed storage would read as a full board
// of kind 0.
BoardModel::BoardModel() { cells_.fill(kEmpty); }

// Reads column by column from the bottom row up, so that one pass can check both gravity and
// packing while it copies the tiles.
std::optional<BoardModel> BoardModel::fromText(const std::string& text) {
    if (text.size() != kCells) return std::nullopt;
    BoardModel model;
    bool emptyColumnSeen = false;
    for (int col = 0; col < kCols; ++col) {
        bool gapSeen = false;
        for (int row = 0; row < kRows; ++row) {
            const int cell = row * kCols + col;
            const char c = text[cell];
            const bool tile = c >= '0' && c < '0' + kKinds;
            if (!tile && c != '0' + kEmpty) return std::nullopt;
            // A tile above a gap in its own column would be floating, and a tile to the right of
            // an empty column would be unpacked. With '9' at index 0 and '0' at index 1, column 0
            // counts as empty and the tile in column 1 rejects the text.
            if (tile && (gapSeen || emptyColumnSeen)) return std::nullopt;
            if (tile) model.cells_[cell] = static_cast<uint8_t>(c - '0');
            else gapSeen = true;
        }
        // The bottom cell is enough to judge the column: any tile above an empty bottom cell has
        // already been rejected.
        if (model.cells_[col] == kEmpty) emptyColumnSeen = true;
    }
    return model;
}

std::string BoardModel::toText() const {
    std::string text(kCells, '0');
    for (int cell = 0; cell < kCells; ++cell) text[cell] = static_cast<char>('0' + cells_[cell]);
    return text;
}

int BoardModel::tileCount() const {
    return static_cast<int>(std::count_if(cells_.begin(), cells_.end(), [](uint8_t k) { return k != kEmpty; }));
}

std::array<int, BoardModel::kKinds> BoardModel::kindCounts() const {
    std::array<int, kKinds> counts{};
    // Empty cells must be skipped because their value, 9, lies beyond the five counters.
    for (uint8_t k : cells_)
        if (k != kEmpty) ++counts[k];
    return counts;
}

// Breadth-first fill in which `out` is both the queue and the result. The start cell must hold a
// tile, which both callers check. `seen` is not cleared here, so groups() can carry it from one
// group to the next.
void BoardModel::collectGroup(int cell, std::array<bool, kCells>& seen, std::vector<int>& out) const {
    const uint8_t kind = cells_[cell];
    out.clear();
    out.push_back(cell);
    seen[cell] = true;
    for (size_t next = 0; next < out.size(); ++next) {
        const int c = out[next];
        const int row = c / kCols, col = c % kCols;
        // Moves off the board become -1. Cell 19 is row 1, column 9, so its neighbours are 29, 9,
        // -1 and 18; without the column test, 19 + 1 would wrap round to row 2.
        const int neighbours[4] = {row + 1 < kRows ? c + kCols : -1, row > 0 ? c - kCols : -1,
                                   col + 1 < kCols ? c + 1 : -1, col > 0 ? c - 1 : -1};
        for (int n : neighbours) {
            if (n < 0 || seen[n] || cells_[n] != kind) continue;
            // Marked when queued, not when visited, so a cell touching two members is still
            // counted once.
            seen[n] = true;
            out.push_back(n);
        }
    }
}

std::vector<Group> BoardModel::groups() const {
    std::vector<Group> found;
    std::array<bool, kCells> seen{};
    std::vector<int> cells;
    cells.reserve(kCells);
    for (int cell = 0; cell < kCells; ++cell) {
        if (seen[cell] || cells_[cell] == kEmpty) continue;
        collectGroup(cell, seen, cells);
        if (cells.size() >= 2) found.push_back({cell, cells_[cell], static_cast<int>(cells.size())});
    }
    return found;
}

std::vector<int> BoardModel::groupCells(int cell) const {
    std::vector<int> cells;
    if (cell < 0 || cell >= kCells || cells_[cell] == kEmpty) return cells;
    std::array<bool, kCells> seen{};
    collectGroup(cell, seen, cells);
    return cells;
}

// Looking right and up is enough, since each touching pair is met from its left or lower cell.
bool BoardModel::hasMove() const {
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kCols; ++col) {
            const uint8_t k = cells_[row * kCols + col];
            if (k == kEmpty) continue;
            if (col + 1 < kCols && cells_[row * kCols + col + 1] == k) return true;
            if (row + 1 < kRows && cells_[(row + 1) * kCols + col] == k) return true;
        }
    }
    return false;
}

int BoardModel::clearGroup(int cell) {
    const std::vector<int> cells = groupCells(cell);
    // Also covers a cell off the board or without a tile, for which groupCells returns an empty
    // list.
    if (cells.size() < 2) return 0;
    removeCells(cells);
    return static_cast<int>(cells.size());
}

bool BoardModel::removeTile(int cell) {
    if (cell < 0 || cell >= kCells || cells_[cell] == kEmpty) return false;
    removeCells({cell});
    return true;
}

// The order matters: packing tests only the bottom row, which tells an empty column only after
// gravity has run.
void BoardModel::removeCells(const std::vector<int>& cells) {
    for (int c : cells) cells_[c] = kEmpty;
    // Gravity: each column keeps its tiles in order from the bottom up.
    for (int col = 0; col < kCols; ++col) {
        // `to` never runs ahead of `row`, so no unread tile is overwritten. A column of 1, empty,
        // 2 becomes 1, 2 with `to` at 2, and the loop below blanks the old copy of the 2.
        int to = 0;
        for (int row = 0; row < kRows; ++row) {
            const uint8_t k = cells_[row * kCols + col];
            if (k == kEmpty) continue;
            cells_[to * kCols + col] = k;
            ++to;
        }
        for (int row = to; row < kRows; ++row) cells_[row * kCols + col] = kEmpty;
    }
    // Packing: columns that kept a tile close up to the left.
    int toCol = 0;
    for (int col = 0; col < kCols; ++col) {
        if (cells_[col] == kEmpty) continue;
        // A column already in place must be skipped, because copying it onto itself and then
        // blanking the source would erase it.
        if (toCol != col)
            for (int row = 0; row < kRows; ++row) {
                cells_[row * kCols + toCol] = cells_[row * kCols + col];
                cells_[row * kCols + col] = kEmpty;
            }
        ++toCol;
    }
}

}  // namespace sim
