// Shared set-up of the simulator tests: the engine readied as the simulator readies it, boards
// from pictures.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/board/board_helpers.h"
#include "tools/sim/BoardModel.h"

namespace simtest {

// The model of a board picture (rows from the top, '.' empty); fails the test on a bad picture.
sim::BoardModel modelOf(const boardtest::Picture& picture);
// Cell index of (row, col), row 0 at the bottom.
constexpr int cellAt(int row, int col) { return row * 10 + col; }

// Readies the engine once per test and empties the store.
class SimFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace simtest
