// Sets of cells as bits: how the board holds its tiles and finds groups, and how players that play
// many moves ahead pick and remove groups without listing cells. The bits run row by row from the
// bottom, each row's columns from the left and then a guard bit that no set holds, so that a step
// left or right never wraps from one row into the next; bit order is reading order.
#pragma once

#include <array>
#include <cstdint>

#include "board/rules/Rules.h"

namespace rules {

using CellBits = unsigned __int128;

inline constexpr int kBitStride = kCols + 1;  // a row's bits and its guard bit

constexpr int bitOfCell(int cell) { return cell + cell / kCols; }
constexpr int cellOfBit(int bit) { return bit - bit / kBitStride; }

// Looked up rather than shifted into place each time.
inline constexpr std::array<CellBits, kCells> kCellBits = [] {
    std::array<CellBits, kCells> bits{};
    for (int cell = 0; cell < kCells; ++cell) bits[cell] = CellBits{1} << bitOfCell(cell);
    return bits;
}();

inline CellBits cellBit(int cell) { return kCellBits[cell]; }

// A set of cells as a board keeps it: two 64-bit words, which the compiler reads straight into
// general registers (an unsigned __int128 in memory it moves through a vector register).
class StoredCells {
public:
    constexpr StoredCells(CellBits cells = 0)
        : low_(static_cast<std::uint64_t>(cells)), high_(static_cast<std::uint64_t>(cells >> 64)) {}
    constexpr operator CellBits() const { return CellBits{high_} << 64 | low_; }
    constexpr bool has(int bit) const { return ((bit < 64 ? low_ : high_) >> (bit & 63)) & 1; }
    bool operator==(const StoredCells&) const = default;

private:
    std::uint64_t low_, high_;
};

inline constexpr CellBits kAllCells = [] {
    CellBits bits = 0;
    for (const CellBits cell : kCellBits) bits |= cell;
    return bits;
}();

inline constexpr CellBits kBottomRow = (CellBits{1} << kCols) - 1;

// kColumnsFrom[c]: every row's cells of columns c and right of it.
inline constexpr std::array<CellBits, kCols> kColumnsFrom = [] {
    std::array<CellBits, kCols> bits{};
    for (int col = 0; col < kCols; ++col)
        for (int cell = 0; cell < kCells; ++cell)
            if (cell % kCols >= col) bits[col] |= kCellBits[cell];
    return bits;
}();

// kRowsFrom[r]: the cells of rows r and above.
inline constexpr std::array<CellBits, kRows> kRowsFrom = [] {
    std::array<CellBits, kRows> bits{};
    for (int row = 0; row < kRows; ++row)
        for (int cell = row * kCols; cell < kCells; ++cell) bits[row] |= kCellBits[cell];
    return bits;
}();

// One bit in each row of the first column: a product with it copies a cell up every row.
inline constexpr CellBits kFirstColumnCells = [] {
    CellBits bits = 0;
    for (int row = 0; row < kRows; ++row) bits |= kCellBits[row * kCols];
    return bits;
}();

// The cells above those of `cells`, which holds at most one cell a column (so that the copies the
// product adds up never meet).
inline CellBits cellsAbove(CellBits cells) {
    return ((cells << kBitStride) * kFirstColumnCells) & kAllCells;
}

// The cells and every cell below them in their columns (row steps of one, two, four and eight).
inline CellBits withCellsBelow(CellBits cells) {
    cells |= cells >> kBitStride;
    cells |= cells >> 2 * kBitStride;
    cells |= cells >> 4 * kBitStride;
    return cells | cells >> 8 * kBitStride;
}

// The cells next to a set's cells, and maybe guard bits or bits off the board, which no set of
// cells holds: the guard bits keep steps left and right within a row.
inline CellBits neighboursOf(CellBits cells) {
    return (cells << 1) | (cells >> 1) | (cells << kBitStride) | (cells >> kBitStride);
}

// The cells of `within` connected to `seed` (cells of it) through neighbours in `within`.
inline CellBits spread(CellBits seed, CellBits within) {
    CellBits reached = seed;
    for (CellBits added = seed; (added = neighboursOf(added) & within & ~reached);)
        reached |= added;
    return reached;
}

namespace bits {

// Each byte's count of set bits, in place: the baseline instruction set has no population count,
// and the library's routine is a call.
inline std::uint64_t byteCounts(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    return (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
}

inline int count(std::uint64_t x) {
    return static_cast<int>((byteCounts(x) * 0x0101010101010101ull) >> 56);
}

// The place of the n-th set bit (from 0) of x, which has more than n: the byte that holds it from
// the running byte counts, then the bit within the byte.
inline int nth(std::uint64_t x, int n) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    const std::uint64_t upTo = byteCounts(x) * kOnes;  // byte i: the set bits of bytes 0 to i
    // Every byte of upTo is at most 64: a byte's high bit survives the subtraction when it is
    // more than n.
    const std::uint64_t past =
        ((upTo | kHighs) - static_cast<std::uint64_t>(n + 1) * kOnes) & kHighs;
    const int byte = __builtin_ctzll(past) >> 3;
    int rest = n - (byte ? static_cast<int>((upTo >> (8 * byte - 8)) & 0xFF) : 0);
    std::uint64_t inByte = (x >> (8 * byte)) & 0xFF;
    for (; rest > 0; --rest) inByte &= inByte - 1;
    return 8 * byte + __builtin_ctzll(inByte);
}

// The place of the lowest set bit of a set that is not empty.
inline int lowest(CellBits cells) {
    const auto low = static_cast<std::uint64_t>(cells);
    return low ? __builtin_ctzll(low)
               : 64 + __builtin_ctzll(static_cast<std::uint64_t>(cells >> 64));
}

// The place of the highest set bit of a set that is not empty.
inline int highest(CellBits cells) {
    const auto high = static_cast<std::uint64_t>(cells >> 64);
    return high ? 127 - __builtin_clzll(high)
                : 63 - __builtin_clzll(static_cast<std::uint64_t>(cells));
}

}  // namespace bits

inline int cellCount(CellBits cells) {
    return bits::count(static_cast<std::uint64_t>(cells)) +
           bits::count(static_cast<std::uint64_t>(cells >> 64));
}

// The first cell of a set that is not empty.
inline int lowestCell(CellBits cells) { return cellOfBit(bits::lowest(cells)); }

// The n-th cell (from 0) of a set of more than n cells, in cell order.
inline int nthCell(CellBits cells, int n) {
    const auto low = static_cast<std::uint64_t>(cells);
    const int lowCount = bits::count(low);
    const int bit = n < lowCount
                        ? bits::nth(low, n)
                        : 64 + bits::nth(static_cast<std::uint64_t>(cells >> 64), n - lowCount);
    return cellOfBit(bit);
}

}  // namespace rules
