// Random boards played with random legal moves: the board invariants and text = board hold after
// every move.
#include <gtest/gtest.h>

#include <random>

#include "engine/core/Director.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/board/board_helpers.h"

namespace boardtest {
namespace {

class RandomPlayTest : public BoardFixture {
protected:
    // Coarser than a frame to keep thousands of games fast; fine enough to keep the order of the
    // callbacks and animations that a real frame rate gives.
    static constexpr double kStep = 0.05;

    // A board text with random column heights (packed from the left) and kinds from 0 to maxKind.
    std::string randomBoardText(std::mt19937& rng) {
        std::uniform_int_distribution<int> widthDraw(1, 10), heightDraw(1, 10), kindsDraw(1, 4);
        const int width = widthDraw(rng), maxKind = kindsDraw(rng);
        std::uniform_int_distribution<int> kindDraw(0, maxKind);
        std::string text(100, '9');
        for (int col = 0; col < width; ++col) {
            const int height = heightDraw(rng);
            for (int row = 0; row < height; ++row) text[row * 10 + col] = static_cast<char>('0' + kindDraw(rng));
        }
        return text;
    }

    // Every live tile that has a neighbour of its kind.
    MahjongList tilesInGroups() {
        MahjongList tiles;
        for (const auto& line : manager->board)
            for (const auto& m : line)
                if (m->isAlive && !manager->play.board().isIsolated(m->row * 10 + m->col)) tiles.push_back(m);
        return tiles;
    }

    MahjongList liveTiles() {
        MahjongList tiles;
        for (const auto& line : manager->board)
            for (const auto& m : line)
                if (m->isAlive) tiles.push_back(m);
        return tiles;
    }
};

TEST_F(RandomPlayTest, InvariantsHoldAfterEveryMove) {
    std::mt19937 rng(5489u);
    auto& store = engine::Store::shared();
    auto& director = engine::Director::shared();
    store.resetInMemory();  // no file: thousands of synced writes would dominate the run
    // No asset folder: the animations still run on the tiles, without their layout-file effects,
    // which would cost far more than the rules under test.
    engine::Resources::shared().setSearchPaths({});
    for (int game = 0; game < 2000; ++game) {
        const std::string start = randomBoardText(rng);
        store.setString(keys::MAHJONG, start);
        store.setInt(keys::STAR_NUM, 1000);
        store.flush();
        manager->initMahjongs(false);
        SCOPED_TRACE("board " + std::to_string(game) + " " + start);
        ASSERT_TRUE(boardInvariantsHold(*manager));
        ASSERT_EQ(storedText(), manager->boardText());

        for (int move = 0; move < 100; ++move) {
            const int choice = std::uniform_int_distribution<int>(0, 19)(rng);
            if (choice == 0) {
                ASSERT_EQ(manager->toolShuffle().kind, rules::Shuffle::Kind::Shuffled);
            } else if (choice == 1) {
                const MahjongList live = liveTiles();
                const MahjongPtr& tile = live[std::uniform_int_distribution<size_t>(0, live.size() - 1)(rng)];
                hammerAt(tile->row, tile->col);
            } else {
                const MahjongList candidates = tilesInGroups();
                ASSERT_FALSE(candidates.empty()) << "a board in play has a group";
                const MahjongPtr& tile = candidates[std::uniform_int_distribution<size_t>(0, candidates.size() - 1)(rng)];
                clearGroupAt(tile->row, tile->col);
            }
            ASSERT_TRUE(boardInvariantsHold(*manager)) << "move " << move;
            const bool stageOver = manager->clearableMahjongs.empty();
            if (stageOver) {
                EXPECT_EQ(manager->remainMahjongs.size(), liveTiles().size());
                const std::string next = storedText();
                ASSERT_EQ(next.size(), 100u);
                ASSERT_EQ(next.find_first_not_of("01234"), std::string::npos) << "next deal " << next;
                break;
            }
            ASSERT_EQ(storedText(), manager->boardText()) << "move " << move;
            // Play on as soon as the board accepts touches again, as a player would.
            for (int i = 0; i < 100 && !manager->canTouch; ++i) director.step(kStep);
            ASSERT_TRUE(manager->canTouch);
        }
        // Let the last stage end run into the next stage before the next board.
        for (int i = 0; i < 300 && !manager->canTouch; ++i) director.step(kStep);
        ASSERT_TRUE(boardInvariantsHold(*manager));
        if (manager->canTouch) { ASSERT_EQ(storedText(), manager->boardText()) << "next stage"; }
        logLines.clear();
    }
}

}  // namespace
}  // namespace boardtest
