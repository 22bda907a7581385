// The board as a value: its text, the group search order, the clear with its falls and shifts,
// the move test and hint, dealing, shuffling and the hammer's suggestion.
#include "board/rules/Board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "tests/board/rules/rules_helpers.h"

namespace rulestest {
namespace {

using rules::Board;

TEST(RulesBoard, TextIsReadOnlyWhenWholeAndPacked) {
    const std::string full(100, '3');
    const std::string empty(100, '9');
    std::string gap = empty;
    gap[0] = '1';
    gap[20] = '1';  // a tile above an empty cell
    std::string unpacked = empty;
    unpacked[0] = '1';
    unpacked[2] = '2';  // a column right of an empty one
    std::string badDigit = full;
    badDigit[57] = '5';
    struct Case {
        const char* what;
        std::string text;
        bool usable;
    };
    const Case cases[] = {
        {"full board", full, true},
        {"empty board", empty, true},
        {"a packed position", textFromPicture({"1", "20", "304"}), true},
        {"99 characters", full.substr(1), false},
        {"101 characters", full + "3", false},
        {"a kind that does not exist", badDigit, false},
        {"a letter", std::string(99, '0') + "x", false},
        {"a tile above a gap", gap, false},
        {"a column right of an empty one", unpacked, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto board = Board::fromText(c.text);
        ASSERT_EQ(board.has_value(), c.usable);
        if (board) {
            EXPECT_EQ(board->text(), c.text);
        }
    }
}

TEST(RulesBoard, TextIndexIsRowTimesTenPlusColumnFromTheBottom) {
    std::string text(100, '0');
    for (int i = 0; i < 10; ++i) text[i] = static_cast<char>('0' + i % 5);
    text[10] = '3';
    const Board board = *Board::fromText(text);
    EXPECT_EQ(board.kindAt(Board::cellOf(0, 0)), 0);
    EXPECT_EQ(board.kindAt(Board::cellOf(0, 1)), 1);
    EXPECT_EQ(board.kindAt(Board::cellOf(0, 5)), 0);
    EXPECT_EQ(board.kindAt(Board::cellOf(1, 0)), 3);
    EXPECT_EQ(board.liveCellAt(1, 0), 10);
    EXPECT_EQ(board.liveCellAt(10, 0), -1);
    EXPECT_EQ(board.liveCellAt(0, -1), -1);
    EXPECT_EQ(Board().liveCellAt(0, 0), -1) << "an empty cell holds no tile";
}

TEST(RulesBoard, SearchTriesUpDownLeftRightDepthFirst) {
    struct Case {
        const char* what;
        Picture picture;
        Cell start;
        std::vector<Cell> order;
    };
    const Case cases[] = {
        {"2 x 2 block", {"00", "00"}, {0, 0}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"ring around other kinds",
         {"111", "123", "111"},
         {0, 2},
         {{0, 2}, {0, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}},
        {"plus from its centre", {"202", "000", "202"}, {1, 1}, {{1, 1}, {2, 1}, {0, 1}, {1, 0}, {1, 2}}},
        {"isolated tile", {"12", "21"}, {0, 0}, {{0, 0}}},
        {"empty cell", {"1"}, {0, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cellsOf(boardOf(c.picture).group(cellOf(c.start))), c.order);
    }
}

TEST(RulesBoard, GroupsAreListedByTheirFirstCellInReadingOrder) {
    const Board board = boardOf({"3344", "2134", "2114"});
    const rules::GroupInfos groups = board.groups();
    const std::vector<rules::GroupInfo> expected = {{0, 2, 2}, {1, 1, 3}, {3, 4, 4}, {20, 3, 2}};
    EXPECT_EQ(std::vector<rules::GroupInfo>(groups.begin(), groups.end()), expected);
    EXPECT_TRUE(board.isIsolated(Board::cellOf(1, 2)));
    EXPECT_FALSE(board.isIsolated(Board::cellOf(1, 1)));
}

// The group listing (made with bit masks) and the group search (the game's depth-first order) find
// the same groups on random boards of every shape.
TEST(RulesBoard, GroupListingAgreesWithTheGroupSearch) {
    SeededRandom random(11);
    for (int round = 0; round < 500; ++round) {
        std::string text(100, '9');
        const int width = random.intIn(1, 10), kinds = random.intIn(1, 5);
        for (int col = 0; col < width; ++col)
            for (int row = 0, height = random.intIn(1, 10); row < height; ++row)
                text[row * 10 + col] = static_cast<char>('0' + random.intIn(0, kinds - 1));
        const Board board = *Board::fromText(text);
        std::vector<rules::GroupInfo> expected;
        std::array<bool, 100> seen{};
        for (int cell = 0; cell < 100; ++cell) {
            if (seen[cell] || !board.isLive(cell)) continue;
            const rules::CellList group = board.group(cell);
            for (const int member : group) seen[member] = true;
            if (group.size() >= 2)
                expected.push_back({static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(board.kindAt(cell)),
                                    static_cast<std::uint8_t>(group.size())});
        }
        const rules::GroupInfos groups = board.groups();
        ASSERT_EQ(std::vector<rules::GroupInfo>(groups.begin(), groups.end()), expected) << text;
        ASSERT_EQ(board.hasMove(), !expected.empty()) << text;
    }
}

// A full board of tiles of the first `kinds` kinds.
Board dealtBoard(SeededRandom& random, int kinds) {
    std::string text(100, '0');
    for (char& c : text) c = static_cast<char>('0' + random.intIn(0, kinds - 1));
    return *Board::fromText(text);
}

rules::CellBits bitsOf(const rules::CellList& cells) {
    rules::CellBits bits = 0;
    for (const int cell : cells) bits |= rules::cellBit(cell);
    return bits;
}

// The collapse worked out on the text: each column keeps the tiles not removed in their order from
// the bottom, and the columns left with tiles close up to the left.
std::string collapsedText(const std::string& text, const rules::CellList& removed) {
    std::array<bool, 100> gone{};
    for (const int cell : removed) gone[cell] = true;
    std::string collapsed(100, '9');
    int toCol = 0;
    for (int col = 0; col < 10; ++col) {
        int toRow = 0;
        for (int row = 0; row < 10; ++row) {
            const int cell = row * 10 + col;
            if (text[cell] != '9' && !gone[cell]) collapsed[toRow++ * 10 + toCol] = text[cell];
        }
        if (toRow > 0) ++toCol;
    }
    return collapsed;
}

// The sets of cells the board gives players that search many moves ahead, against what the text
// and the game's group search say: the tiles of each kind, the group of every tile, and the group
// starts (a tile of a group of two or more with no equal neighbour left of it or below it).
void expectCellSetsAgreeWithTheText(const Board& board) {
    const std::string text = board.text();
    std::array<int, rules::kKinds> counts{};
    for (const int kind : {0, 1, 2, 3, 4, rules::kEmptyKind}) {
        rules::CellBits expected = 0;
        for (int cell = 0; cell < 100; ++cell)
            if (text[cell] == '0' + kind) expected |= rules::cellBit(cell);
        ASSERT_TRUE(board.tilesOf(kind) == expected) << "kind " << kind << " on " << text;
        if (kind < rules::kKinds) counts[kind] = rules::cellCount(expected);
    }
    ASSERT_EQ(board.kindCounts(), counts) << text;
    rules::CellBits starts = 0;
    for (int cell = 0; cell < 100; ++cell) {
        if (text[cell] == '9') continue;
        const rules::CellList group = board.group(cell);
        ASSERT_TRUE(board.groupOf(cell) == bitsOf(group)) << "cell " << cell << " on " << text;
        const bool equalLeft = cell % 10 > 0 && text[cell - 1] == text[cell];
        const bool equalBelow = cell >= 10 && text[cell - 10] == text[cell];
        if (group.size() >= 2 && !equalLeft && !equalBelow) starts |= rules::cellBit(cell);
    }
    ASSERT_TRUE(board.groupStarts() == starts) << text;
}

// Full deals of one to five kinds (few kinds make large groups that empty whole columns, often
// several at once) played down to the end, a random group at a time and now and then a lone tile
// as the hammer takes it: after every removal the board is the collapse worked out on its text,
// the same whether cleared with its moves listed or removed as a set, and its cell sets agree.
TEST(RulesBoard, CellSetsAndRemovalAgreeWithThePlainBoardOperations) {
    SeededRandom random(5);
    int removals = 0, shifted = 0,
        shiftedSeveral = 0;  // and of them, those shifting by one column or more
    for (int round = 0; round < 300; ++round) {
        Board board = dealtBoard(random, random.intIn(1, 5));
        for (rules::GroupInfos groups; !(groups = board.groups()).empty();) {
            ASSERT_NO_FATAL_FAILURE(expectCellSetsAgreeWithTheText(board));
            rules::CellList cells;
            if (random.intIn(0, 7) == 0) {
                int cell = random.intIn(0, 99);
                while (!board.isLive(cell)) cell = random.intIn(0, 99);
                cells.push_back(static_cast<std::uint8_t>(cell));
            } else {
                cells =
                    board.group(groups[random.intIn(0, static_cast<int>(groups.size()) - 1)].cell);
            }
            const std::string before = board.text();
            const std::string expected = collapsedText(before, cells);
            Board cleared = board;
            const rules::Collapse moves = cleared.clear(cells);
            board.remove(bitsOf(cells));
            ASSERT_EQ(cleared.text(), expected) << before;
            ASSERT_EQ(board.text(), expected) << before;
            ASSERT_TRUE(board == cleared) << before;
            ++removals;
            shifted += moves.shifts.empty() ? 0 : 1;
            shiftedSeveral += std::any_of(moves.shifts.begin(), moves.shifts.end(),
                                          [](const rules::Move& m) { return m.distance > 1; });
        }
        ASSERT_NO_FATAL_FAILURE(expectCellSetsAgreeWithTheText(board));
    }
    EXPECT_GT(removals, 3000);
    EXPECT_GT(shifted, 300);
    EXPECT_GT(shiftedSeveral, 30);
}

// Counting a set's cells and finding its first and n-th cell in cell order, on sets of every
// density across both halves of the bits.
TEST(RulesBoard, CellSetsCountAndIndexTheirCellsInCellOrder) {
    SeededRandom random(9);
    for (int round = 0; round < 2000; ++round) {
        const int density = random.intIn(0, 8);  // eighths of the cells
        std::vector<int> cells;
        rules::CellBits set = 0;
        for (int cell = 0; cell < 100; ++cell) {
            if (random.intIn(0, 7) >= density) continue;
            cells.push_back(cell);
            set |= rules::cellBit(cell);
        }
        ASSERT_EQ(rules::cellCount(set), static_cast<int>(cells.size()));
        if (cells.empty()) continue;
        ASSERT_EQ(rules::lowestCell(set), cells.front());
        for (size_t n = 0; n < cells.size(); ++n)
            ASSERT_EQ(rules::nthCell(set, static_cast<int>(n)), cells[n]) << n;
    }
}

struct CollapseCase {
    const char* what;
    Picture before;
    Cell tapped;
    Picture after;
    std::vector<MoveAt> falls;
    std::vector<MoveAt> shifts;
};

TEST(RulesBoard, ClearMovesTilesDownThenColumnsLeft) {
    const CollapseCase cases[] = {
        {"column A..F with B and D in the group",
         {"0...", "4...", "22..", "32..", "22..", "1300"},
         {1, 0},
         {"0...", "4...", "3...", "1300"},
         {{2, 0, 1}, {4, 0, 2}, {5, 0, 2}},
         {}},
        {"bottom two of a column of five",
         {"4..", "3..", "2..", "1..", "100"},
         {0, 0},
         {"4..", "3..", "200"},
         {{2, 0, 2}, {3, 0, 2}, {4, 0, 2}},
         {}},
        {"top of a column", {"1..", "1..", "3..", "200"}, {3, 0}, {"3..", "200"}, {}, {}},
        {"column 3 of six emptied",
         {".....0", "23.142", "002134"},
         {0, 3},
         {"....0", "23.42", "00234"},
         {},
         {{0, 4, 1}, {1, 4, 1}, {0, 5, 1}, {1, 5, 1}, {2, 5, 1}}},
        {"columns 1 and 3 emptied, part of column 2 left",
         {"..2...", "314.3.", "211100"},
         {0, 1},
         {"323.", "2400"},
         {{1, 2, 1}, {2, 2, 1}},
         {{0, 2, 1}, {1, 2, 1}, {0, 4, 2}, {1, 4, 2}, {0, 5, 2}}},
        {"last occupied column emptied", {"0.", "01", "31"}, {0, 1}, {"0", "0", "3"}, {}, {}},
        {"the whole board", {"00", "00"}, {0, 0}, {}, {}, {}},
    };
    for (const CollapseCase& c : cases) {
        SCOPED_TRACE(c.what);
        Board board = boardOf(c.before);
        const rules::Collapse collapse = board.clear(board.group(cellOf(c.tapped)));
        EXPECT_EQ(movesOf(collapse.falls), c.falls);
        EXPECT_EQ(movesOf(collapse.shifts), c.shifts);
        EXPECT_EQ(pictureFromText(board.text()), pictureFromText(textFromPicture(c.after)));
        EXPECT_TRUE(Board::fromText(board.text())) << "gravity and packing hold";
    }
}

TEST(RulesBoard, MovesCarryTheirKindAndDestination) {
    Board board = boardOf({"..2...", "314.3.", "211100"});
    const rules::Collapse collapse = board.clear(board.group(Board::cellOf(0, 1)));
    EXPECT_EQ(collapse.minCol, 1);
    EXPECT_EQ(collapse.maxCol, 3);
    // The 2 on top of column 2 falls to (1, 2), then shifts from there to (1, 1).
    const rules::Move fall = collapse.falls[1];
    EXPECT_EQ(fall, (rules::Move{22, 12, 2, 1}));
    const rules::Move shift = collapse.shifts[1];
    EXPECT_EQ(shift, (rules::Move{12, 11, 2, 1}));
    EXPECT_EQ(board.kindAt(11), 2);
    for (const auto* moves : {&collapse.falls, &collapse.shifts})
        for (const rules::Move& m : *moves) {
            EXPECT_EQ(m.to, m.from - (moves == &collapse.falls ? 10 * m.distance : m.distance));
        }
}

TEST(RulesBoard, HammeredTileIsClearedAsAGroupOfOne) {
    Board board = boardOf({"3", "2", "12"});
    rules::CellList one;
    one.push_back(0);
    const rules::Collapse collapse = board.clear(one);
    EXPECT_EQ(movesOf(collapse.falls), (std::vector<MoveAt>{{1, 0, 1}, {2, 0, 1}}));
    EXPECT_EQ(pictureFromText(board.text()), pictureFromText(textFromPicture({"3", "22"})));
}

// A full board without any pair except (9, 8) and (9, 9).
Picture pairInTopRow() {
    std::string text(100, '0');
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) text[row * 10 + col] = static_cast<char>('1' + (row + 2 * col) % 4);
    text[99] = text[98];
    return pictureFromText(text);
}

TEST(RulesBoard, MoveTestFindsTheFirstPairInColumnOrder) {
    struct Case {
        const char* what;
        Picture picture;
        bool over;
        std::vector<Cell> hint;
        std::vector<Cell> passed;
    };
    const Case cases[] = {
        {"pair in the top row", pairInTopRow(), false, {{9, 8}, {9, 9}}, {}},
        {"first pair by column, upward", {"12", "13", "02"}, false, {{1, 0}, {2, 0}}, {{0, 0}}},
        {"first pair by column, rightward", {"3.", "12", "11"}, false, {{0, 0}, {1, 0}, {0, 1}}, {}},
        {"no pair", {"1.", "21", "12"}, true, {}, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
        {"empty board", {}, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rules::MoveTest test = boardOf(c.picture).findMove();
        EXPECT_EQ(test.over, c.over);
        EXPECT_EQ(cellsOf(test.hint), c.hint);
        if (c.over) {
            EXPECT_EQ(cellsOf(test.passed), c.passed);
        }
        EXPECT_FALSE(test.scannedAllColumns) << "the scan stops at the first empty column or a pair";
    }
}

TEST(RulesBoard, FullBoardWithoutPairIsOverAfterEveryColumn) {
    std::string text(100, '0');
    for (int cell = 0; cell < 100; ++cell) text[cell] = static_cast<char>('1' + (cell / 10 + 2 * (cell % 10)) % 4);
    const rules::MoveTest test = Board::fromText(text)->findMove();
    EXPECT_TRUE(test.over);
    EXPECT_TRUE(test.scannedAllColumns);
    ASSERT_EQ(test.passed.size(), 100u);
    EXPECT_EQ(cellsOf(test.passed)[10], (Cell{0, 1})) << "column by column, bottom up";
}

TEST(RulesBoard, DealDrawsEveryCellInCellOrder) {
    std::vector<int> draws;
    for (int i = 0; i < 100; ++i) draws.push_back(i % 5);
    ScriptedRandom random(draws);
    const Board board = Board::deal(random);
    EXPECT_EQ(random.drawn(), 100u);
    EXPECT_EQ(board.text().substr(0, 12), "012340123401");
    EXPECT_EQ(board.tileCount(), 100);
    SeededRandom seeded(3);
    const std::string dealt = Board::deal(seeded).text();
    EXPECT_EQ(dealt.find_first_not_of("01234"), std::string::npos);
}

TEST(RulesBoard, ShuffleSwapsEachLiveTileWithADrawInReadingOrder) {
    Board board = boardOf({"3", "012"});
    // Live cells in reading order: 0, 1, 2, 10. Draws: j=0<->2, j=1<->1, j=2<->3, j=3<->0.
    ScriptedRandom random({2, 1, 3, 0});
    const rules::CellList cells = board.shuffle(random);
    EXPECT_EQ(cellsOf(cells), (std::vector<Cell>{{0, 0}, {0, 1}, {0, 2}, {1, 0}}));
    EXPECT_EQ(random.drawn(), 4u);
    // kinds 0 1 2 3 -> swap(0,2): 2 1 0 3 -> swap(1,1) -> swap(2,3): 2 1 3 0 -> swap(3,0): 0 1 3 2
    EXPECT_EQ(board.text().substr(0, 3), "013");
    EXPECT_EQ(board.kindAt(10), 2);
    EXPECT_EQ(board.kindCounts(), (std::array<int, 5>{1, 1, 1, 1, 0}));
}

TEST(RulesBoard, HammerSuggestsAnIsolatedTileFromTheMiddleOfTheReadingOrder) {
    struct Case {
        const char* what;
        Picture picture;
        int pick;
    };
    const Case cases[] = {
        // Reading order (0,0), (0,1), (1,0), (1,1): the search starts at (1,0), which has a
        // partner, and returns (1,1) before it wraps around to the isolated (0,1).
        {"isolated after the middle first", {"03", "02"}, Board::cellOf(1, 1)},
        {"wraps around to the first half", {"00", "01"}, Board::cellOf(0, 1)},
        {"no isolated tile", {"00", "11"}, Board::cellOf(0, 0)},
        {"empty board", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(boardOf(c.picture).hammerPick(), c.pick);
    }
}

}  // namespace
}  // namespace rulestest
