// Rule test helpers: boards drawn as text pictures, cells by (row, col), and random sources that
// play back scripted draws.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "board/rules/Board.h"
#include "board/rules/RandomSource.h"

namespace rulestest {

// A board drawn as text: rows from top to bottom, one character a column from the left, '0'..'4'
// a tile, '.' an empty cell. Rows are bottom-aligned and columns left-aligned on the 10 x 10 grid;
// whatever is not drawn is empty.
using Picture = std::vector<std::string>;

std::string textFromPicture(const Picture& picture);
// All ten rows of ten columns of a board text.
Picture pictureFromText(const std::string& text);
// The board of a picture (which must obey gravity and packing).
rules::Board boardOf(const Picture& picture);
// A vertical pair of kind 0 in column 0 and `isolated` tiles filling the next columns bottom-up,
// none of which has a neighbour of its own kind (also once the pair is gone and they shift).
Picture pairAndIsolated(int isolated);

struct Cell {
    int row;
    int col;
    bool operator==(const Cell&) const = default;
};
void PrintTo(const Cell& c, std::ostream* os);
int cellOf(const Cell& c);
std::vector<Cell> cellsOf(const rules::CellList& cells);

// A move as (row, col) of its source and the distance, the way a player describes it on a picture.
struct MoveAt {
    int row;
    int col;
    int distance;
    bool operator==(const MoveAt&) const = default;
};
void PrintTo(const MoveAt& m, std::ostream* os);
std::vector<MoveAt> movesOf(const rules::MoveList& moves);

// Plays back the given draws in order, then keeps returning lo; counts every draw.
class ScriptedRandom : public rules::RandomSource {
public:
    explicit ScriptedRandom(std::vector<int> draws = {}) : draws_(std::move(draws)) {}
    int intIn(int lo, int hi) override;
    std::size_t drawn() const { return drawn_; }

private:
    std::vector<int> draws_;
    std::size_t drawn_ = 0;
};

// A seeded stream of uniform draws (a small linear congruential generator: the same numbers on
// every platform).
class SeededRandom : public rules::RandomSource {
public:
    explicit SeededRandom(unsigned seed) : state_(seed) {}
    int intIn(int lo, int hi) override;

private:
    unsigned long long state_;
};

}  // namespace rulestest
