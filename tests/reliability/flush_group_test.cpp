// Writes that belong together reach the store file in one flush: the group itself, and every
// board move, which must never leave a half-done move on disk for a crash to keep.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app_run_helpers.h"
#include "board/MahjongManager.h"
#include "board/rules/Rules.h"
#include "engine/core/Director.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "reliability_helpers.h"
#include "screens/SceneGame.h"
#include "tools/sim/SimEngine.h"

namespace reliability {
namespace {

engine::Store& store() { return engine::Store::shared(); }

StoreValues onDisk() {
    store().waitForWrites();
    std::ifstream in(store().path());
    std::stringstream text;
    text << in.rdbuf();
    StoreValues values;
    EXPECT_TRUE(engine::Store::parse(text.str(), values)) << text.str();
    return values;
}

class FlushGroupTest : public ::testing::Test {
protected:
    void SetUp() override { store().open(dir.path()); }
    void TearDown() override { store().resetInMemory(); }
    TempDir dir;
};

TEST_F(FlushGroupTest, NestedGroupsWriteOnceWhenTheOutermostEnds) {
    store().setInt("a", 1);
    ASSERT_TRUE(store().flush());
    const uint64_t flushes = store().flushCount();
    {
        const engine::Store::FlushGroup outer;
        store().setInt("a", 2);
        store().flush();
        {
            const engine::Store::FlushGroup inner;
            store().setString("b", "x");
            store().flush();
        }
        EXPECT_EQ(onDisk().at("a"), engine::Store::Value(1)) << "an inner group must not write";
        EXPECT_EQ(store().flushCount(), flushes);
    }
    EXPECT_EQ(store().flushCount(), flushes + 1);
    EXPECT_EQ(onDisk(), store().values());
}

TEST_F(FlushGroupTest, AGroupWithoutAFlushWritesNothing) {
    store().setInt("a", 1);
    ASSERT_TRUE(store().flush());
    const uint64_t flushes = store().flushCount();
    {
        const engine::Store::FlushGroup group;
        store().setInt("a", 2);
    }
    EXPECT_EQ(store().flushCount(), flushes);
    EXPECT_EQ(onDisk().at("a"), engine::Store::Value(1));
}

// A full board: the given bottom row under nine rows in which no two neighbours are equal.
std::string fullBoard(const std::string& bottomRow) {
    std::string text = bottomRow;
    for (int row = 1; row < 10; ++row)
        for (int col = 0; col < 10; ++col) text += static_cast<char>('0' + (col + 2 * row) % 5);
    return text;
}

// The game screen with its board manager, running; the board is built again for each case.
struct BoardTable {
    BoardTable() {
        auto& director = engine::Director::shared();
        director.reset();
        auto scene = SceneGame::createScene(false);
        manager = std::dynamic_pointer_cast<SceneGame>(scene->getChildren().front())->mahjongManager;
        director.runWithScene(scene);
        director.step(0.0);  // enters the scene, so that actions run
    }
    ~BoardTable() { engine::Director::shared().reset(); }
    bool waitForTouch() {
        for (int frame = 0; frame < 1200 && !manager->canTouch; ++frame) engine::Director::shared().step(1.0 / 60.0);
        return manager->canTouch;
    }
    MahjongManagerPtr manager;
};

// Each board move on the game screen's board manager: exactly one write, and the file then holds
// the move.
TEST_F(FlushGroupTest, EveryBoardMoveIsOneWriteOfItsFinalState) {
    enum class End { No, Yes, Either };
    struct Case {
        const char* name;
        const char* bottomRow;
        int cell;  // the tile tapped; -1 for the dice
        End end;
    } cases[] = {
        {"clear with a fall", "0012341124", 0, End::No},
        {"clear that ends the stage", "0012340123", 0, End::Yes},
        {"dice", "0012341124", -1, End::Either},
    };
    sim::SimEngine::prepare(sim::SimEngine::resourceDir());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoardTable table;
        store().setBool(keys::CAN_CONTINUE, true);
        store().setInt(keys::CURRENT_STAGE, 1);
        store().setInt(keys::CURRENT_SCORE, 0);
        store().setInt(keys::STAR_NUM, rules::kDiceCost);
        store().setBool(keys::IS_DOUBLE_CLICK, false);
        store().setString(keys::MAHJONG, fullBoard(c.bottomRow));
        ASSERT_TRUE(store().flush());
        table.manager->initMahjongs(false);
        ASSERT_TRUE(table.waitForTouch());

        const uint64_t flushes = store().flushCount();
        if (c.cell >= 0) {
            ASSERT_EQ(table.manager->tapCell(c.cell).clear.cells.size(), 2u);
        } else {
            ASSERT_EQ(table.manager->toolShuffle().kind, rules::Shuffle::Kind::Shuffled);
        }
        EXPECT_EQ(store().flushCount(), flushes + 1);
        const StoreValues written = onDisk();
        EXPECT_EQ(written, store().values());
        EXPECT_TRUE(storeProblems(written).empty()) << testing::PrintToString(storeProblems(written));
        const bool running = std::get<bool>(written.at(keys::CAN_CONTINUE));
        if (c.end != End::Either) { EXPECT_EQ(running, c.end == End::No); }
        if (running) { EXPECT_EQ(std::get<std::string>(written.at(keys::MAHJONG)), table.manager->boardText()); }
    }
}

}  // namespace
}  // namespace reliability
