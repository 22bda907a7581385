// The stage opening: the sliding stage and target labels, the row-by-row drop with its landing
// sounds, and the touch shield that stays up until the last tile has landed.
#include <map>

#include "animation_test_helpers.h"
#include "board/ScoreManager.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"

using namespace anim_test;

namespace {

// Starts the opening with animStart and follows it frame by frame. For 2.5 s the tiles are hidden
// while two labels cross the screen; then the live tiles appear one screen height above their
// cells and fall. The shield goes up with the call and comes down with the last landing, or as the
// drop begins if nothing can fall. Label times count from the call, drop times from the moment the
// labels leave.
class StageOpeningTest : public AnimationFixture {};

// Prefixes and font expected for one language. The numbers behind the prefixes are added at the
// check, so the target value has one source, ScoreManager.
struct LabelCase {
    int language;
    int stage;
    std::string stagePrefix;
    std::string targetPrefix;
    std::string font;
};

TEST_F(StageOpeningTest, HidesPicturesAtOnceAndSlidesLabelsAcrossPerLanguage) {
    const LabelCase cases[] = {
        {0, 1, "Stage : ", "Target : ", "FZJZJT.ttf"},
        {1, 1, "关卡：", "目标分数：", "FZJZJT.ttf"},
        {2, 3, "關卡：", "目標分數：", "FZJZFW.ttf"},
        {0, 3, "Stage : ", "Target : ", "FZJZJT.ttf"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.language) + " stage " + std::to_string(c.stage));
        SetUp();
        build(c.language);
        // The labels take the stage from the Store, so it has to be written before animStart.
        engine::Store::shared().setInt(keys::CURRENT_STAGE, c.stage);
        fillGrid([](int, int) { return true; });
        const double t0 = now();
        ctrl->animStart(grid);

        EXPECT_TRUE(ctrl->touchShield->isVisible());
        for (const auto& row : grid)
            for (const auto& tile : row) EXPECT_FALSE(tile->sprite->isVisible());
        auto labels = labelsOf(ctrl);
        ASSERT_EQ(labels.size(), 2u);
        std::map<float, engine::LabelPtr> bySize;
        // Font size tells the labels apart, 60 for the stage and 40 for the target, whatever their
        // order among the children. The fatal check below keeps operator[] from inserting a null
        // label for a missing size.
        for (const auto& l : labels) bySize[l->getFontSize()] = l;
        ASSERT_TRUE(bySize.count(60.f) && bySize.count(40.f));
        engine::LabelPtr stageLabel = bySize[60.f], targetLabel = bySize[40.f];
        EXPECT_EQ(stageLabel->getString(), c.stagePrefix + std::to_string(c.stage));
        EXPECT_EQ(targetLabel->getString(),
                  c.targetPrefix + std::to_string(ScoreManager::getTargetScore(c.stage)));
        EXPECT_EQ(stageLabel->getFont(), c.font);
        const float w = width(), h = height();
        EXPECT_EQ(stageLabel->getPosition(), engine::Vec2(w, h / 2 + 100));
        EXPECT_EQ(targetLabel->getPosition(), engine::Vec2(w, h / 2));

        advanceTo(1.0, t0);
        EXPECT_NEAR(stageLabel->getPositionX(), w / 2, 0.5f);
        EXPECT_NEAR(targetLabel->getPositionX(), w / 2, 0.5f);
        advanceTo(1.5, t0);
        EXPECT_NEAR(targetLabel->getPositionX(), w / 2, 0.5f);
        advanceTo(2.5 - kFrame, t0);
        EXPECT_GT(targetLabel->getPositionX(), 0.f);
        EXPECT_NE(stageLabel->getParent(), nullptr);
        advanceTo(2.5, t0);
        // Both leave at the same moment; until then no tile has been shown again.
        EXPECT_EQ(stageLabel->getParent(), nullptr);
        EXPECT_EQ(targetLabel->getParent(), nullptr);
        TearDown();
    }
}

// Follows every live tile until it rests in its cell again and records when it got there.
struct DropWatch {
    // Seconds since the drop began; a tile that has not landed has no entry.
    std::map<const Mahjong*, double> landedAt;
    // Resting places, noted before animStart moves the tiles up.
    std::map<const Mahjong*, engine::Vec2> cell;
    // Stays at -1 until the shield is first seen hidden.
    double shieldDownAt = -1;
};

TEST_F(StageOpeningTest, DropsRowByRowWithTenLandingSoundsAndLowersShieldWithLastTile) {
    // Boards: full; the top four rows empty (40 empty cells); only two live tiles.
    const std::vector<std::function<bool(int, int)>> boards = {
        [](int, int) { return true; },
        [](int row, int) { return row < 6; },
        [](int row, int col) { return (row == 4 && col == 7) || (row == 5 && col == 7); },
    };
    for (size_t b = 0; b < boards.size(); ++b) {
        SCOPED_TRACE("board " + std::to_string(b));
        SetUp();
        build();
        fillGrid(boards[b]);
        DropWatch watch;
        for (const auto& row : grid)
            for (const auto& tile : row) watch.cell[tile.get()] = tile->sprite->getPosition();
        const double t0 = now();
        ctrl->animStart(grid);
        advanceTo(2.5, t0);
        const double dropStart = now();
        for (const auto& row : grid) {
            for (const auto& tile : row) {
                const engine::Vec2 cell = watch.cell[tile.get()];
                EXPECT_EQ(tile->sprite->isVisible(), tile->isAlive);
                if (tile->isAlive) { EXPECT_FLOAT_EQ(tile->sprite->getPositionY(), cell.y + height()); }
            }
        }
        // Two seconds are ample: row 9 starts at most 0.5 s after the drop begins and falls for
        // 0.4 s.
        advance(2.0, [&] {
            for (const auto& row : grid) {
                for (const auto& tile : row) {
                    // Skipping tiles already noted keeps the first moment they rest in their cell.
                    if (!tile->isAlive || watch.landedAt.count(tile.get())) continue;
                    if (tile->sprite->getPosition() == watch.cell[tile.get()])
                        watch.landedAt[tile.get()] = now() - dropStart;
                }
            }
            // Read after the tiles in the same frame, so a shield lowered by the last landing gets
            // exactly the same time stamp.
            if (watch.shieldDownAt < 0 && !ctrl->touchShield->isVisible()) watch.shieldDownAt = now() - dropStart;
        });

        double lastLanding = 0;
        std::map<int, double> rowZeroLanding;  // by column
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 10; ++col) {
                const Mahjong* tile = grid[row][col].get();
                if (!tile->isAlive) {
                    EXPECT_FALSE(tile->sprite->isVisible());
                    continue;
                }
                ASSERT_TRUE(watch.landedAt.count(tile)) << "tile " << row << "," << col << " never landed";
                const double landed = watch.landedAt[tile];
                // Delay: the column's offset in [0, 0.05) plus 0.05 s per row, then 0.4 s of fall.
                const double offset = landed - 0.4 - 0.05 * row;
                // Example: a tile of row 3 landing at 0.58 s gives 0.58 - 0.4 - 0.15 = 0.03, a
                // valid column offset. Landings are seen only at frame ends, hence a frame and a
                // half of slack on both sides.
                EXPECT_GT(offset, -kFrame * 1.5);
                EXPECT_LT(offset, 0.05 + kFrame * 1.5);
                // The first live tile of a column sets its reference, shifted back to row 0. On
                // the third board that is the tile in row 4, as rows 0 to 3 of column 7 are empty.
                if (!rowZeroLanding.count(col)) rowZeroLanding[col] = landed - 0.05 * row;
                // The same column offset applies to every row.
                EXPECT_NEAR(landed - 0.05 * row, rowZeroLanding[col], kFrame * 1.5);
                lastLanding = std::max(lastLanding, landed);
            }
        }
        EXPECT_NEAR(watch.shieldDownAt, lastLanding, 1e-9);

        auto landings = playsOf("Music/landing.mp3");
        // Ten sounds even when only two tiles fall: they come at fixed times from 0.5 s to 0.95 s
        // and do not depend on the tiles.
        ASSERT_EQ(landings.size(), 10u);
        for (size_t k = 0; k < landings.size(); ++k) {
            EXPECT_NEAR(landings[k].time - dropStart, 0.5 + 0.05 * k, kFrame * 1.5);
            EXPECT_FLOAT_EQ(landings[k].pitch, 1.f);
            EXPECT_FALSE(landings[k].loop);
        }
        TearDown();
    }
}

TEST_F(StageOpeningTest, BoardWithoutLiveTilesDoesNotLeaveTheShieldUp) {
    // fillGrid is left out, so there is no live tile whose landing could lower the shield.
    build();
    const double t0 = now();
    ctrl->animStart(grid);
    advanceTo(2.5 - kFrame, t0);
    EXPECT_TRUE(ctrl->touchShield->isVisible());
    advanceTo(2.5 + kFrame, t0);
    EXPECT_FALSE(ctrl->touchShield->isVisible());
}

TEST_F(StageOpeningTest, DropStartsOnlyWhenTheTargetLabelFinishes) {
    build();
    fillGrid([](int, int) { return true; });
    const double t0 = now();
    ctrl->animStart(grid);
    auto labels = labelsOf(ctrl);
    ASSERT_EQ(labels.size(), 2u);
    // Removing the stage label early must not start the drop; the target label's end does.
    labels[0]->stopAllActions();
    // Its actions were stopped first, so no callback of its own can run; the drop must still come
    // at 2.5 s.
    labels[0]->removeFromParent();
    advanceTo(2.5 - kFrame, t0);
    EXPECT_FALSE(grid[0][0]->sprite->isVisible());
    advanceTo(2.5, t0);
    EXPECT_TRUE(grid[0][0]->sprite->isVisible());
}

}  // namespace
