// One board cell record: a live tile of kind 0..4 or an empty cell (kind 9).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Sprite.h"

class Mahjong;
// Records are shared: a record that has left the board stays valid while a list or an animation
// still refers to it. Comparison is by identity (pointer equality).
using MahjongPtr = std::shared_ptr<Mahjong>;
using MahjongList = std::vector<MahjongPtr>;
using MahjongBoard = std::array<std::array<MahjongPtr, 10>, 10>;  // [row][col], row 0 at the bottom

class Mahjong {
public:
    Mahjong(engine::SpritePtr sprite, int kind, int row, int col, bool isAlive)
        : sprite(std::move(sprite)), kind(kind), row(row), col(col), isAlive(isAlive) {}

    engine::SpritePtr sprite;
    int kind;
    int row;
    int col;
    bool isAlive;
    int moveCount = 0;
};
