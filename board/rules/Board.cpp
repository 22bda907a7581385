// The 10 x 10 board as a value: groups, the clear with its falls and shifts, the move test,
// dealing, shuffling and the hammer's suggestion.
#include "board/rules/Board.h"

#include <utility>

namespace rules {
namespace {

constexpr std::uint8_t kEmpty = kEmptyKind;

bool isTileChar(char c) { return c >= '0' && c < '0' + kKinds; }

}  // namespace

Board::Board() { kinds_.fill(kEmpty); }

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
            if (tile) board.kinds_[cellOf(row, col)] = static_cast<std::uint8_t>(c - '0');
            else gapSeen = true;
        }
        if (text[col] == kEmptyChar) emptyColumnSeen = true;
    }
    return board;
}

Board Board::deal(RandomSource& random) {
    Board board;
    for (auto& kind : board.kinds_) kind = static_cast<std::uint8_t>(random.intIn(0, kKinds - 1));
    return board;
}

std::string Board::text() const {
    std::string text(kCells, kEmptyChar);
    for (int cell = 0; cell < kCells; ++cell)
        if (isLive(cell)) text[cell] = static_cast<char>('0' + kinds_[cell]);
    return text;
}

int Board::liveCellAt(int row, int col) const {
    if (row < 0 || row >= kRows || col < 0 || col >= kCols) return -1;
    const int cell = cellOf(row, col);
    return isLive(cell) ? cell : -1;
}

int Board::tileCount() const {
    int count = 0;
    for (int cell = 0; cell < kCells; ++cell) count += isLive(cell) ? 1 : 0;
    return count;
}

std::array<int, kKinds> Board::kindCounts() const {
    std::array<int, kKinds> counts{};
    for (int cell = 0; cell < kCells; ++cell)
        if (isLive(cell)) ++counts[kinds_[cell]];
    return counts;
}

// ------------------------------------------------------------------------------------ groups

void Board::collectGroup(int cell, std::array<bool, kCells>& visited, CellList& group) const {
    const int row = rowOf(cell), col = colOf(cell);
    // Up, down, left, right, each followed to its end before the next.
    const int neighbours[4] = {row < kRows - 1 ? cell + kCols : -1, row > 0 ? cell - kCols : -1,
                               col > 0 ? cell - 1 : -1, col < kCols - 1 ? cell + 1 : -1};
    for (const int next : neighbours) {
        if (next < 0 || visited[next] || kinds_[next] != kinds_[cell]) continue;
        visited[next] = true;
        group.push_back(static_cast<std::uint8_t>(next));
        collectGroup(next, visited, group);
    }
}

CellList Board::group(int cell) const {
    CellList group;
    if (cell < 0 || cell >= kCells || !isLive(cell)) return group;
    std::array<bool, kCells> visited{};
    visited[cell] = true;
    group.push_back(static_cast<std::uint8_t>(cell));
    collectGroup(cell, visited, group);
    return group;
}

bool Board::isIsolated(int cell) const {
    const int row = rowOf(cell), col = colOf(cell);
    const std::uint8_t kind = kinds_[cell];
    return !((row < kRows - 1 && kinds_[cell + kCols] == kind) || (row > 0 && kinds_[cell - kCols] == kind) ||
             (col > 0 && kinds_[cell - 1] == kind) || (col < kCols - 1 && kinds_[cell + 1] == kind));
}

// Bit masks, one per kind, with a zero guard column after column 9 so that a shift by one never
// wraps a row into the next: a group grows from its lowest cell by spreading to equal neighbours
// until it stops, and taking the lowest tile not yet in a group each time lists the groups by
// their first cell in reading order.
namespace {

using Bits = unsigned __int128;
constexpr int kStride = kCols + 1;

// The bit of every cell, looked up rather than shifted into place each time.
const std::array<Bits, kCells> kCellBits = [] {
    std::array<Bits, kCells> bits{};
    for (int cell = 0; cell < kCells; ++cell) bits[cell] = Bits{1} << (Board::rowOf(cell) * kStride + Board::colOf(cell));
    return bits;
}();

Bits neighboursOf(Bits cells) { return (cells << 1) | (cells >> 1) | (cells << kStride) | (cells >> kStride); }

int lowestBit(Bits bits) {
    const auto low = static_cast<std::uint64_t>(bits);
    return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(bits >> 64));
}

// Counted in place: the baseline instruction set has no population count, and the library's
// routine is a call.
int bitCount(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

int bitCount(Bits bits) {
    return bitCount(static_cast<std::uint64_t>(bits)) + bitCount(static_cast<std::uint64_t>(bits >> 64));
}

}  // namespace

GroupInfos Board::groups() const {
    std::array<Bits, kEmptyKind + 1> masks{};  // the empty cells' mask is left aside
    for (int cell = 0; cell < kCells; ++cell) masks[kinds_[cell]] |= kCellBits[cell];
    Bits paired = 0;  // tiles with an equal neighbour: the tiles of groups of two or more
    for (int kind = 0; kind < kKinds; ++kind) paired |= masks[kind] & neighboursOf(masks[kind]);
    GroupInfos found;
    while (paired) {
        const int bit = lowestBit(paired);
        const int cell = cellOf(bit / kStride, bit % kStride);
        const Bits mask = masks[kinds_[cell]];
        Bits group = Bits{1} << bit;
        for (Bits grown; (grown = (group | neighboursOf(group)) & mask) != group;) group = grown;
        found.push_back({static_cast<std::uint8_t>(cell), kinds_[cell], static_cast<std::uint8_t>(bitCount(group))});
        paired &= ~group;
    }
    return found;
}

bool Board::hasMove() const { return !findMove().over; }

MoveTest Board::findMove() const {
    MoveTest test;
    for (int col = 0; col < kCols; ++col) {
        for (int row = 0; row < kRows; ++row) {
            const int cell = cellOf(row, col);
            // By gravity and packing this is the bottom of the first empty column.
            if (!isLive(cell)) {
                test.over = true;
                return test;
            }
            if (col < kCols - 1 && kinds_[cell + 1] == kinds_[cell]) {
                test.hint = group(cell);
                return test;
            }
            if (row == kRows - 1 || !isLive(cell + kCols)) {
                test.passed.push_back(static_cast<std::uint8_t>(cell));
                break;
            }
            if (kinds_[cell + kCols] == kinds_[cell]) {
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

void Board::computeFalls(const CellList& cells, Collapse& collapse) const {
    collapse.minCol = collapse.maxCol = colOf(cells.front());
    for (const int cell : cells) {
        const int col = colOf(cell);
        if (col < collapse.minCol) collapse.minCol = col;
        else if (col > collapse.maxCol) collapse.maxCol = col;
    }
    std::array<bool, kCells> cleared{};
    for (const int cell : cells) cleared[cell] = true;
    for (int col = collapse.minCol; col <= collapse.maxCol; ++col) {
        int gap = 0;
        for (int row = 0; row < kRows; ++row) {
            const int cell = cellOf(row, col);
            if (!isLive(cell)) break;  // every cell above is empty too
            if (cleared[cell]) {
                ++gap;
            } else if (gap > 0) {
                collapse.falls.push_back({static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(cell - gap * kCols),
                                          kinds_[cell], static_cast<std::uint8_t>(gap)});
            }
        }
    }
}

void Board::computeShifts(Collapse& collapse) const {
    int empty = 0;
    for (int col = collapse.minCol; col < kCols; ++col) {
        if (!isLive(col)) {  // the bottom cell: the whole column is empty
            ++empty;
            continue;
        }
        if (empty == 0) {
            if (col < collapse.maxCol) continue;
            break;  // no column up to the group's last one was emptied
        }
        for (int row = 0; row < kRows && isLive(cellOf(row, col)); ++row) {
            const int cell = cellOf(row, col);
            collapse.shifts.push_back({static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(cell - empty),
                                       kinds_[cell], static_cast<std::uint8_t>(empty)});
        }
    }
}

// In list order every destination is empty when it is written: a cleared cell or one an earlier
// move has just left.
void Board::apply(const MoveList& moves) {
    for (const Move& m : moves) {
        kinds_[m.from] = kEmpty;
        kinds_[m.to] = m.kind;
    }
}

Collapse Board::clear(const CellList& cells) {
    Collapse collapse;
    if (cells.empty()) return collapse;
    computeFalls(cells, collapse);
    for (const int cell : cells) kinds_[cell] = kEmpty;
    apply(collapse.falls);
    computeShifts(collapse);
    apply(collapse.shifts);
    return collapse;
}

// ------------------------------------------------------------------------------------ tools

CellList Board::shuffle(RandomSource& random) {
    CellList live;
    for (int cell = 0; cell < kCells; ++cell)
        if (isLive(cell)) live.push_back(static_cast<std::uint8_t>(cell));
    const int n = static_cast<int>(live.size());
    for (int j = 0; j < n; ++j) {
        const int k = random.intIn(0, n - 1);
        std::swap(kinds_[live[j]], kinds_[live[k]]);
    }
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
