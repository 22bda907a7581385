// The 10 x 10 board as a value: groups, the clear with its falls and shifts, the move test,
// dealing, shuffling and the hammer's suggestion. The board holds sets of cells (see CellBits.h):
// one for each bit of the cells' codes (a tile's kind plus one, 0 on an empty cell). A group grows
// from a tile by spreading to equal neighbours until it stops, and tiles fall and columns shift by
// moving whole runs of bits at once.
#include "board/rules/Board.h"

#include <array>
#include <utility>

namespace rules {
namespace {

using Bits = CellBits;

bool isTileChar(char c) { return c >= '0' && c < '0' + kKinds; }

}  // namespace

Board::Board() = default;

std::optional<Board> Board::fromText(std::string_view text) {
    if (text.size() != static_cast<size_t>(kCells)) return std::nullopt;
    Board board;
    bool emptyColumnSeen = false;
    for (int col = 0; col < kCols; ++col) {
        bool gapSeen = false;
        for (int row = 0; row < kRows; ++row) {
            const char c = text[cellOf(row, col)];
            const bool tile = isTileChar(c);
            if (!tile && c != kEmptyChar) return std::nullopt;
            if (tile && (gapSeen || emptyColumnSeen)) return std::nullopt;  // gravity, then packing
            if (tile)
                board.put(cellOf(row, col), c - '0');
            else gapSeen = true;
        }
        if (text[col] == kEmptyChar) emptyColumnSeen = true;
    }
    return board;
}

Board Board::deal(RandomSource& random) {
    Board board;
    for (int cell = 0; cell < kCells; ++cell) board.put(cell, random.intIn(0, kKinds - 1));
    return board;
}

std::string Board::text() const {
    std::string text(kCells, kEmptyChar);
    for (int cell = 0; cell < kCells; ++cell)
        if (isLive(cell)) text[cell] = static_cast<char>('0' + kindAt(cell));
    return text;
}

int Board::liveCellAt(int row, int col) const {
    if (row < 0 || row >= kRows || col < 0 || col >= kCols) return -1;
    const int cell = cellOf(row, col);
    return isLive(cell) ? cell : -1;
}

void Board::put(int cell, int kind) {
    const Bits bit = cellBit(cell);
    for (int plane = 0; plane < kCodePlanes; ++plane)
        if ((kind + 1) >> plane & 1) codePlanes_[plane] = codePlanes_[plane] | bit;
}

int Board::tileCount() const { return cellCount(live()); }

std::array<int, kKinds> Board::kindCounts() const {
    std::array<int, kKinds> counts{};
    for (int kind = 0; kind < kKinds; ++kind) counts[kind] = cellCount(tilesOf(kind));
    return counts;
}

// ------------------------------------------------------------------------------------ groups

void Board::collectGroup(int cell, Bits tiles, std::array<bool, kCells>& visited,
                         CellList& group) const {
    const int row = rowOf(cell), col = colOf(cell);
    // Up, down, left, right, each followed to its end before the next.
    const int neighbours[4] = {row < kRows - 1 ? cell + kCols : -1, row > 0 ? cell - kCols : -1,
                               col > 0 ? cell - 1 : -1, col < kCols - 1 ? cell + 1 : -1};
    for (const int next : neighbours) {
        if (next < 0 || visited[next] || !(tiles & cellBit(next))) continue;
        visited[next] = true;
        group.push_back(static_cast<std::uint8_t>(next));
        collectGroup(next, tiles, visited, group);
    }
}

CellList Board::group(int cell) const {
    CellList group;
    if (cell < 0 || cell >= kCells || !isLive(cell)) return group;
    std::array<bool, kCells> visited{};
    visited[cell] = true;
    group.push_back(static_cast<std::uint8_t>(cell));
    collectGroup(cell, tilesOf(kindAt(cell)), visited, group);
    return group;
}

bool Board::isIsolated(int cell) const {
    return !(neighboursOf(cellBit(cell)) & tilesOf(kindAt(cell)));
}

// A group's first cell is its lowest start: taking the lowest start not yet in a group each time
// lists the groups by their first cell in reading order.
GroupInfos Board::groups() const {
    GroupInfos found;
    for (Bits starts = groupStarts(); starts;) {
        const int cell = lowestCell(starts);
        const int kind = kindAt(cell);
        const Bits group = spread(cellBit(cell), tilesOf(kind));
        found.push_back({static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(kind),
                         static_cast<std::uint8_t>(cellCount(group))});
        starts &= ~group;
    }
    return found;
}

bool Board::hasMove() const { return !findMove().over; }

MoveTest Board::findMove() const {
    const Bits sameRight = sameAsNeighbour<1>(), sameAbove = sameAsNeighbour<kBitStride>(),
               live = this->live();
    MoveTest test;
    for (int col = 0; col < kCols; ++col) {
        for (int row = 0; row < kRows; ++row) {
            const int cell = cellOf(row, col);
            const Bits bit = cellBit(cell);
            // By gravity and packing this is the bottom of the first empty column.
            if (!(live & bit)) {
                test.over = true;
                return test;
            }
            if (sameRight & bit) {
                test.hint = group(cell);
                return test;
            }
            if (row == kRows - 1 || !(live & cellBit(cell + kCols))) {
                test.passed.push_back(static_cast<std::uint8_t>(cell));
                break;
            }
            if (sameAbove & bit) {
                test.hint = group(cell);
                return test;
            }
            test.passed.push_back(static_cast<std::uint8_t>(cell));
        }
    }
    test.over = true;
    test.scannedAllColumns = true;
    return test;
}

// ------------------------------------------------------------------------------------ collapse

// The moves are listed from the board as it stands before the falls, and then before the shifts.
Collapse Board::clear(const CellList& cells) {
    Collapse moves;
    if (cells.empty()) return moves;
    Bits removed = 0;
    for (const int cell : cells) removed |= cellBit(cell);
    const auto columns = static_cast<unsigned>(withCellsBelow(removed) & kBottomRow);
    moves.minCol = __builtin_ctz(columns);
    moves.maxCol = 31 - __builtin_clz(columns);
    for (int col = moves.minCol; col <= moves.maxCol; ++col) {
        int gap = 0;
        for (int row = 0; row < kRows && isLive(cellOf(row, col)); ++row) {
            const int cell = cellOf(row, col);
            if (removed & cellBit(cell)) {
                ++gap;
            } else if (gap > 0) {
                moves.falls.push_back(
                    {static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(cell - gap * kCols),
                     static_cast<std::uint8_t>(kindAt(cell)), static_cast<std::uint8_t>(gap)});
            }
        }
    }
    fall(removed);
    const unsigned emptied = emptiedColumns(removed);
    if (!emptied) return moves;
    int empty = 0;
    for (int col = __builtin_ctz(emptied); col < kCols; ++col) {
        if (emptied >> col & 1u) {
            ++empty;
            continue;
        }
        for (int row = 0; row < kRows && isLive(cellOf(row, col)); ++row) {
            const int cell = cellOf(row, col);
            moves.shifts.push_back(
                {static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(cell - empty),
                 static_cast<std::uint8_t>(kindAt(cell)), static_cast<std::uint8_t>(empty)});
        }
    }
    closeUp(emptied);
    return moves;
}

// ------------------------------------------------------------------------------------ tools

CellList Board::shuffle(RandomSource& random) {
    CellList live;
    std::array<std::uint8_t, kCells> kinds{};  // the live tiles' kinds, in reading order
    for (int cell = 0; cell < kCells; ++cell) {
        if (!isLive(cell)) continue;
        kinds[live.size()] = static_cast<std::uint8_t>(kindAt(cell));
        live.push_back(static_cast<std::uint8_t>(cell));
    }
    const int n = static_cast<int>(live.size());
    for (int j = 0; j < n; ++j) std::swap(kinds[j], kinds[random.intIn(0, n - 1)]);
    codePlanes_ = {};
    for (int i = 0; i < n; ++i) put(live[i], kinds[i]);
    return live;
}

int Board::hammerPick() const {
    CellList live;
    for (int cell = 0; cell < kCells; ++cell)
        if (isLive(cell)) live.push_back(static_cast<std::uint8_t>(cell));
    if (live.empty()) return -1;
    const size_t half = live.size() / 2;
    for (size_t i = half; i < live.size(); ++i)
        if (isIsolated(live[i])) return live[i];
    for (size_t i = 0; i < half; ++i)
        if (isIsolated(live[i])) return live[i];
    return live.front();
}

}  // namespace rules
