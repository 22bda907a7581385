// Whole moves on a real board manager: after every clear's fall and shift, the pictures on screen
// are exactly those of the board model, and the animations leave the model as the rules made it.
#include <map>
#include <random>

#include "animation_test_helpers.h"
#include "board/MahjongManager.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"

using namespace anim_test;

namespace {

class BoardPlayTest : public AnimationFixture {
protected:
    MahjongManagerPtr manager;

    std::mt19937 choices;

    void buildManager() {
        build();  // the fixture's scene; the manager gets its own controller
        manager = MahjongManager::create(layer.get(), nullptr, nullptr, nullptr, nullptr);
        layer->addChild(manager);
        engine::Store::shared().setBool(keys::IS_DOUBLE_CLICK, false);  // one tap clears
        MahjongManager::shuffleMahjongData();
        manager->initMahjongs(false);
    }

    // A cell of a group drawn from the board's groups, or -1 when none is left.
    int someGroup() {
        const rules::GroupInfos groups = manager->play.board().groups();
        if (groups.empty()) return -1;
        return groups[std::uniform_int_distribution<size_t>(0, groups.size() - 1)(choices)].cell;
    }

    // True when a falling tile lands in a cell that it then shifts out of.
    bool fallsIntoAShift() const {
        for (const auto& f : manager->moveDownMahjongs)
            if (AnimationController::isRowAndColInMahjongVector(f->row - f->moveCount, f->col, manager->moveLeftMahjongs))
                return true;
        return false;
    }

    size_t liveCount() const {
        size_t live = 0;
        for (const auto& row : manager->board)
            for (const auto& tile : row) live += tile->isAlive ? 1 : 0;
        return live;
    }

    size_t visiblePictures() const {
        size_t n = 0;
        for (const auto& c : manager->getChildren()) n += c->kind() == std::string("sprite") && c->isVisible();
        return n;
    }

    void expectScreenMatchesModel(int move) {
        std::map<std::pair<float, float>, int> shown;
        for (const auto& c : manager->getChildren())
            if (c->kind() == std::string("sprite") && c->isVisible()) ++shown[{c->getPositionX(), c->getPositionY()}];
        size_t live = 0;
        for (int row = 0; row < 10; ++row) {
            for (int col = 0; col < 10; ++col) {
                const MahjongPtr& tile = manager->board[row][col];
                if (!tile->isAlive) continue;
                ++live;
                const engine::Vec2 p = manager->cellCentre(row, col);
                EXPECT_EQ((shown[{p.x, p.y}]), 1) << "move " << move << ", cell " << row << "," << col;
                EXPECT_TRUE(tile->sprite->isVisible() && tile->sprite->getParent() == manager.get())
                    << "move " << move << ", cell " << row << "," << col;
            }
        }
        size_t total = 0;
        for (const auto& [pos, n] : shown) total += n;
        EXPECT_EQ(total, live) << "move " << move;
    }
};

TEST_F(BoardPlayTest, EveryMoveEndsWithOnePicturePerLiveTile) {
    for (uint64_t seed : {3u, 42u, 9u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SetUp();
        engine::Random::seedStreams(seed);
        choices.seed(static_cast<unsigned>(seed));
        buildManager();
        int move = 0;
        int fallThenShift = 0;
        for (int cell = someGroup(); cell >= 0; cell = someGroup()) {
            const rules::Tap tap = manager->tapCell(cell);
            ASSERT_EQ(tap.kind, rules::Tap::Kind::Cleared);
            const std::string modelAfterClear = manager->boardText();
            const rules::CellList& group = tap.group;
            fallThenShift += fallsIntoAShift();
            // Once the last cleared picture has gone, every live tile shows exactly one picture in
            // every frame of the fall and the shift: moving pictures replace the hidden final ones.
            const double start = now();
            const double cleared = AnimationController::getAnimClearMahjongDelay(
                static_cast<int>(group.size()), 20, false) + 2 * kFrame;
            const size_t live = liveCount();
            const bool stageEnds = tap.clear.after.stageEnd.has_value();  // the stage end blinks the rest
            advanceTo(2.5, start, [&] {
                if (!stageEnds && now() - start > cleared) { EXPECT_EQ(visiblePictures(), live) << "move " << move << " at " << now() - start; }
            });
            EXPECT_EQ(manager->boardText(), modelAfterClear) << "move " << move;
            if (stageEnds) break;
            expectScreenMatchesModel(++move);
        }
        // Each of these games holds a move whose falling tile lands in a column that then shifts.
        EXPECT_GT(fallThenShift, 0);
        manager->removeFromParent();
        manager.reset();
        TearDown();
    }
}

}  // namespace
