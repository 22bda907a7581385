// Shared set-up of the simulator tests: the engine readied as the simulator readies it for
// faithful games, boards from pictures.
#pragma once

#include <gtest/gtest.h>

#include "tests/board/rules/rules_helpers.h"

namespace simtest {

using rulestest::boardOf;
using rulestest::Picture;
// Cell index of (row, col), row 0 at the bottom.
constexpr int cellAt(int row, int col) { return row * 10 + col; }

// Readies the engine once per test and empties the store.
class SimFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace simtest
