// Fall and shift: moving pictures hop and fall, destinations are revealed at the right moment, and
// after the last phase exactly one picture shows per live cell.
#include <map>
#include <tuple>

#include "animation_test_helpers.h"

using namespace anim_test;

namespace {

// One collapse as the board rules leave it before anything moves: the moving records at their old
// cells (no longer live, pictures still showing) and the final records with hidden pictures.
class FallShiftTest : public AnimationFixture {
protected:
    void SetUp() override {
        AnimationFixture::SetUp();
        build();
    }

    void setLive(int row, int col, bool visible = true) {
        grid[row][col]->sprite->removeFromParent();
        grid[row][col] = makeRecord(row, col, true, visible, 1);
    }

    // A tile leaving (row, col) by `distance`: a record off the grid whose picture shows there.
    MahjongPtr mover(int row, int col, int distance, bool visible = true) {
        MahjongPtr m = makeRecord(row, col, false, visible, 1);
        m->moveCount = distance;
        return m;
    }

    // Every visible picture of the board must sit on a live cell, one per live cell.
    void expectOnePicturePerLiveCell() {
        std::map<std::pair<float, float>, int> shown;
        for (const auto& c : boardNode->getChildren())
            if (c->kind() == std::string("sprite") && c->isVisible()) ++shown[{c->getPositionX(), c->getPositionY()}];
        int live = 0;
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 10; ++col) {
                if (!grid[row][col]->isAlive) continue;
                ++live;
                const engine::Vec2 p = cellPosition(row, col);
                EXPECT_EQ((shown[{p.x, p.y}]), 1) << "cell " << row << "," << col;
                EXPECT_TRUE(grid[row][col]->sprite->isVisible()) << "cell " << row << "," << col;
            }
        }
        int total = 0;
        for (const auto& [pos, n] : shown) total += n;
        EXPECT_EQ(total, live);
    }

    using RecordState = std::tuple<Mahjong*, engine::Sprite*, int, int, int, bool, int>;
    std::vector<RecordState> snapshot() const {
        std::vector<RecordState> out;
        for (const auto& row : grid)
            for (const auto& m : row) out.emplace_back(m.get(), m->sprite.get(), m->kind, m->row, m->col, m->isAlive, m->moveCount);
        return out;
    }
};

TEST_F(FallShiftTest, FallWithoutShiftHopsFallsAndRevealsEachDestination) {
    // Column 2 lost rows 0..2: the tiles at rows 3 and 4 fall 3 rows. Column 5 lost row 1: row 2
    // falls 1 row.
    setLive(0, 2, false);
    setLive(1, 2, false);
    setLive(0, 5);
    setLive(1, 5, false);
    MahjongList falling = {mover(3, 2, 3), mover(4, 2, 3), mover(2, 5, 1)};
    const auto before = snapshot();
    const double t0 = now();
    ctrl->animMoveDown(falling, {}, grid);

    advanceTo(0.1, t0);
    EXPECT_FLOAT_EQ(falling[0]->sprite->getPositionY(), cellPosition(3, 2).y + 0.4f * kTileHeight);
    EXPECT_FLOAT_EQ(falling[2]->sprite->getPositionY(), cellPosition(2, 5).y + 0.4f * kTileHeight);
    EXPECT_FALSE(grid[0][2]->sprite->isVisible());
    advanceTo(0.25 - kFrame, t0);
    EXPECT_NE(falling[0]->sprite->getParent(), nullptr);
    EXPECT_TRUE(playsOf("Music/landing.mp3").empty());
    advanceTo(0.25, t0);
    for (const auto& m : falling) EXPECT_EQ(m->sprite->getParent(), nullptr);
    EXPECT_EQ(grid[0][2]->sprite->getPosition(), cellPosition(0, 2));
    EXPECT_EQ(playsOf("Music/landing.mp3").size(), 1u);
    expectOnePicturePerLiveCell();
    advance(0.5);
    EXPECT_EQ(playsOf("Music/landing.mp3").size(), 1u);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FallShiftTest, TileFallingIntoAShiftingColumnShowsOnlyWhenEveryPictureIsInPlace) {
    // Row 0 of columns 3..5 was cleared; the tile above column 4 falls one row; columns 3 and 5
    // are empty, so column 4 shifts by 1 and columns 6..9 by 2.
    for (int col = 0; col < 3; ++col) setLive(0, col);
    for (int col = 3; col < 8; ++col) setLive(0, col, false);
    MahjongPtr faller = mover(1, 4, 1);
    MahjongPtr fallen = mover(0, 4, 1, false);  // the record the fall made, about to shift
    MahjongList shifting = {fallen};
    for (int col = 6; col < 10; ++col) shifting.push_back(mover(0, col, 2));
    const auto before = snapshot();
    const double t0 = now();
    ctrl->animMoveDown({faller}, shifting, grid);

    advanceTo(0.25, t0);
    EXPECT_EQ(faller->sprite->getParent(), nullptr);
    EXPECT_TRUE(fallen->sprite->isVisible());
    // The cell the fall ended in is the final cell of the tile coming from column 6: still hidden.
    EXPECT_FALSE(grid[0][4]->sprite->isVisible());
    EXPECT_FALSE(grid[0][3]->sprite->isVisible());
    for (const auto& m : shifting) EXPECT_TRUE(m->sprite->isVisible());
    EXPECT_EQ(playsOf("Music/landing.mp3").size(), 1u);

    const double shiftStart = now();
    ctrl->animMoveLeft(shifting, grid);
    advanceTo(0.05, shiftStart);
    // Same duration whatever the distance: half-way, a shift by 2 has covered one tile width.
    EXPECT_NEAR(shifting[1]->sprite->getPositionX(), cellPosition(0, 6).x - kTileWidth, 0.5f);
    EXPECT_NEAR(fallen->sprite->getPositionX(), cellPosition(0, 4).x - kTileWidth / 2, 0.5f);
    EXPECT_FALSE(grid[0][4]->sprite->isVisible());
    advanceTo(0.1, shiftStart);
    for (const auto& m : shifting) EXPECT_EQ(m->sprite->getParent(), nullptr);
    expectOnePicturePerLiveCell();
    EXPECT_EQ(playsOf("Music/landing.mp3").size(), 1u);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(FallShiftTest, ShiftOnlyRevealsEachFinalCellAtTheEnd) {
    // Column 0 emptied: columns 1 and 2 shift by 1, keeping both of their tiles.
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 2; ++row) setLive(row, col, false);
    MahjongList shifting;
    for (int col = 1; col < 3; ++col)
        for (int row = 0; row < 2; ++row) shifting.push_back(mover(row, col, 1));
    const double t0 = now();
    ctrl->animMoveLeft(shifting, grid);
    advanceTo(0.1 - kFrame, t0);
    EXPECT_FALSE(grid[0][0]->sprite->isVisible());
    advanceTo(0.1, t0);
    expectOnePicturePerLiveCell();
    EXPECT_TRUE(playsOf("Music/landing.mp3").empty());
}

TEST_F(FallShiftTest, EmptyListsMoveAndPlayNothing) {
    setLive(0, 0);
    ctrl->animMoveDown({}, {}, grid);
    ctrl->animMoveLeft({}, grid);
    advance(0.5);
    EXPECT_TRUE(audio->plays().empty());
    EXPECT_FALSE(boardNode->hasPendingWork());
    expectOnePicturePerLiveCell();
}

}  // namespace
