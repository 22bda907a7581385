// The 10 x 10 board as a value: groups, the clear with its falls and shifts, the move test,
// dealing, shuffling and the hammer's suggestion.
#include "board/rules/Board.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Bit masks, one per kind, bit i for cell i: a group grows from its lowest cell by spreading to
// equal neighbours until it stops, and taking the lowest tile not yet in a group each time lists
// the groups by their first cell in reading order.
namespace {

using Bits = CellBits;

constexpr Bits columnBits(int col) {
    Bits bits = 0;
    for (int row = 0; row < kRows; ++row) bits |= Bits{1} << Board::cellOf(row, col);
    return bits;
}
constexpr Bits kFirstColumn = columnBits(0);
constexpr Bits kLastColumn = columnBits(kCols - 1);
// kColumnsFrom[c]: the cells of columns c and right of it; none for c = kCols.
constexpr std::array<Bits, kCols + 1> kColumnsFrom = [] {
    std::array<Bits, kCols + 1> bits{};
    for (int col = kCols - 1; col >= 0; --col) bits[col] = bits[col + 1] | columnBits(col);
    return bits;
}();
// kColumnFrom[cell]: the cell and the cells above it.
constexpr std::array<Bits, kCells> kColumnFrom = [] {
    std::array<Bits, kCells> bits{};
    for (int cell = kCells - 1; cell >= 0; --cell)
        bits[cell] = (Bits{1} << cell) | (cell + kCols < kCells ? bits[cell + kCols] : Bits{0});
    return bits;
}();

// A step left or right must not wrap from one row's end into the next row's start.
Bits neighboursOf(Bits cells) {
    return ((cells << 1) & ~kFirstColumn) | ((cells >> 1) & ~kLastColumn) | (cells << kCols) | (cells >> kCols);
}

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

// The cells of each live kind.
std::array<Bits, kKinds> kindBits(const std::array<std::uint8_t, kCells>& kinds) {
    std::array<Bits, kKinds> bits{};
#if defined(__SSE2__)
    // Sixteen cells at a time compared with the kind, written out in full so that every shift is
    // by a constant; the last load (cells 84 to 99) overlaps the one before it, and only its
    // cells 96 to 99 are new.
    const auto load = [&](int first) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kinds.data() + first)); };
    const __m128i c0 = load(0), c1 = load(16), c2 = load(32), c3 = load(48), c4 = load(64), c5 = load(80),
                  c6 = load(kCells - 16);
    for (int kind = 0; kind < kKinds; ++kind) {
        const __m128i wanted = _mm_set1_epi8(static_cast<char>(kind));
        const auto bitsOf = [&](__m128i chunk) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted))));
        };
        const std::uint64_t low = bitsOf(c0) | bitsOf(c1) << 16 | bitsOf(c2) << 32 | bitsOf(c3) << 48;
        const std::uint64_t high = bitsOf(c4) | bitsOf(c5) << 16 | (bitsOf(c6) >> 12) << 32;
        bits[kind] = Bits{high} << 64 | low;
    }
#else
    for (int cell = 0; cell < kCells; ++cell)
        if (kinds[cell] != kEmpty) bits[kinds[cell]] |= Bits{1} << cell;
#endif
    return bits;
}

// Calls found(first cell, cells) for every group of two or more tiles outside `known` (cells of
// whole groups), by first cell.
template <class Found>
void eachGroup(const std::array<std::uint8_t, kCells>& kinds, Bits known, Found found) {
    const std::array<Bits, kKinds> masks = kindBits(kinds);
    Bits paired = 0;  // tiles with an equal neighbour: the tiles of groups of two or more
    for (const Bits mask : masks) paired |= mask & neighboursOf(mask);
    paired &= ~known;
    while (paired) {
        const int cell = lowestBit(paired);
        const Bits mask = masks[kinds[cell]];
        Bits group = Bits{1} << cell;
        for (Bits grown; (grown = (group | neighboursOf(group)) & mask) != group;) group = grown;
        found(cell, group);
        paired &= ~group;
    }
}

void addGroup(GroupSet& set, const GroupInfo& info, Bits cells) {
    set.cells[set.infos.size()] = cells;
    set.infos.push_back(info);
}

unsigned columnsOf(Bits cells) {
    unsigned columns = 0;
    for (; cells; cells &= cells - 1) columns |= 1u << Board::colOf(lowestBit(cells));
    return columns;
}

GroupInfo infoOf(const std::array<std::uint8_t, kCells>& kinds, int cell, Bits group) {
    return {static_cast<std::uint8_t>(cell), kinds[cell], static_cast<std::uint8_t>(bitCount(group))};
}

}  // namespace

GroupInfos Board::groups() const {
    GroupInfos found;
    eachGroup(kinds_, 0, [&](int cell, Bits group) { found.push_back(infoOf(kinds_, cell, group)); });
    return found;
}

void Board::listGroups(GroupSet& set) const {
    set.infos.clear();
    eachGroup(kinds_, 0, [&](int cell, Bits group) { addGroup(set, infoOf(kinds_, cell, group), group); });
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

// Every move is made as soon as it is found, in list order: its destination is empty by then (a
// removed cell or one an earlier move has just left), and the cells still to be read are untouched.
template <class Moved>
int Board::fallAndShift(CellBits cells, unsigned columns, Moved moved) {
    const int minCol = __builtin_ctz(columns), maxCol = 31 - __builtin_clz(columns);
    for (int col = minCol; col <= maxCol; ++col) {
        if (!(columns >> col & 1u)) continue;  // nothing removed: nothing falls
        int gap = 0;
        for (int row = 0; row < kRows; ++row) {
            const int cell = cellOf(row, col);
            if (!isLive(cell)) break;  // every cell above is empty too
            if (static_cast<bool>(cells >> cell & 1u)) {
                kinds_[cell] = kEmpty;
                ++gap;
            } else if (gap > 0) {
                const Move fall{static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(cell - gap * kCols),
                                kinds_[cell], static_cast<std::uint8_t>(gap)};
                kinds_[fall.from] = kEmpty;
                kinds_[fall.to] = fall.kind;
                moved(fall, false);
            }
        }
    }
    int empty = 0, firstShifted = kCols;
    for (int col = minCol; col < kCols; ++col) {
        if (!isLive(col)) {  // the bottom cell: the whole column is empty
            ++empty;
            continue;
        }
        if (empty == 0) {
            if (col < maxCol) continue;
            break;  // no column up to the removed cells' last one was emptied
        }
        firstShifted = std::min(firstShifted, col - empty);
        for (int row = 0; row < kRows && isLive(cellOf(row, col)); ++row) {
            const int cell = cellOf(row, col);
            const Move shift{static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(cell - empty), kinds_[cell],
                             static_cast<std::uint8_t>(empty)};
            kinds_[shift.from] = kEmpty;
            kinds_[shift.to] = shift.kind;
            moved(shift, true);
        }
    }
    return firstShifted;
}

Collapse Board::clear(const CellList& cells) {
    Collapse collapse;
    if (cells.empty()) return collapse;
    Bits bits = 0;
    for (const int cell : cells) bits |= Bits{1} << cell;
    const unsigned columns = columnsOf(bits);
    collapse.minCol = __builtin_ctz(columns);
    collapse.maxCol = 31 - __builtin_clz(columns);
    fallAndShift(bits, columns, [&](const Move& move, bool isShift) {
        (isShift ? collapse.shifts : collapse.falls).push_back(move);
    });
    return collapse;
}

// A removal changes the cells from each column's lowest removed one up, and every column from the
// first that columns shifted into. A group with none of those cells or their neighbours is the
// same on the new board; the others are searched again. Both come out by first cell, so that
// merging them keeps the order.
void Board::removeGroup(const GroupSet& groups, size_t index, GroupSet& after) {
    const Bits removed = groups.cells[index];
    unsigned columns = 0;
    Bits changed = 0;
    for (Bits rest = removed; rest; rest &= rest - 1) {  // lowest cells first
        const int cell = lowestBit(rest);
        const unsigned column = 1u << colOf(cell);
        if (columns & column) continue;
        columns |= column;
        changed |= kColumnFrom[cell];
    }
    changed |= kColumnsFrom[fallAndShift(removed, columns, [](const Move&, bool) {})];
    changed |= neighboursOf(changed);
    Bits kept = 0;
    for (size_t i = 0; i < groups.infos.size(); ++i)
        if (!(groups.cells[i] & changed)) kept |= groups.cells[i];
    after.infos.clear();
    size_t next = 0;  // the next group of the old board to keep or drop
    const auto keepBefore = [&](int cell) {
        for (; next < groups.infos.size() && groups.infos[next].cell < cell; ++next)
            if (!(groups.cells[next] & changed)) addGroup(after, groups.infos[next], groups.cells[next]);
    };
    eachGroup(kinds_, kept, [&](int cell, Bits group) {
        keepBefore(cell);
        addGroup(after, infoOf(kinds_, cell, group), group);
    });
    keepBefore(kCells);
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
