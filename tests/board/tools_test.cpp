// The dice shuffle and the hammer suggestion.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>

#include "animation/AnimationController.h"
#include "engine/core/Director.h"
#include "board/rules/Rules.h"
#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/board/board_helpers.h"

namespace boardtest {
namespace {

class ToolsTest : public BoardFixture {
protected:
    // The dice with its stars given: what the game screen's button does once paid.
    void shuffle() {
        auto& store = engine::Store::shared();
        store.setInt(keys::STAR_NUM, rules::kDiceCost);
        store.flush();
        ASSERT_EQ(manager->toolShuffle().kind, rules::Shuffle::Kind::Shuffled);
        EXPECT_EQ(store.getInt(keys::STAR_NUM, -1), 0);
    }

    std::array<int, 10> kindCounts() const {
        std::array<int, 10> counts{};
        for (const auto& line : manager->board)
            for (const auto& m : line)
                if (m->isAlive) ++counts[m->kind];
        return counts;
    }
};

TEST_F(ToolsTest, ShuffleKeepsRecordsCellsAndKindCounts) {
    const Picture picture = {"0123", "1234", "2340", "3401", "40123401", "0011223344"};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        build(picture);
        const auto countsBefore = kindCounts();
        MahjongList records;
        std::vector<engine::SpritePtr> oldPictures;
        for (const auto& line : manager->board)
            for (const auto& m : line) {
                records.push_back(m);
                if (m->isAlive) oldPictures.push_back(m->sprite);
            }

        shuffle();

        EXPECT_EQ(kindCounts(), countsBefore);
        size_t i = 0;
        for (const auto& line : manager->board)
            for (const auto& m : line) EXPECT_EQ(m, records[i++]);
        const std::string text = manager->boardText(), original = textFromPicture(picture);
        for (size_t cell = 0; cell < text.size(); ++cell) EXPECT_EQ(text[cell] == '9', original[cell] == '9');
        EXPECT_EQ(storedText(), manager->boardText());
        EXPECT_TRUE(storeIsFlushed());
        EXPECT_EQ(manager->shuffleSprites, oldPictures);
        for (const auto& m : manager->shuffleMahjongs) {
            EXPECT_EQ(m->sprite->getParent(), manager.get());
            EXPECT_EQ(m->sprite->getFile(), "SceneGame/mj" + std::to_string(m->kind) + ".png");
            EXPECT_EQ(m->sprite->getPosition(), manager->cellCentre(m->row, m->col));
        }
        settle();
    }
}

// The shuffle is the rules' own, drawn from the deal stream: the same seed gives the board the
// rules give with a stream of that seed.
TEST_F(ToolsTest, ShuffleDrawsFromTheDealStreamAsTheRulesDo) {
    const Picture picture = {"0123", "1234", "2340", "3401", "40123401", "0011223344"};
    for (const uint64_t seed : {1u, 99u, 123456u}) {
        SCOPED_TRACE(seed);
        build(picture);
        MahjongList reading;
        for (const auto& line : manager->board)
            for (const auto& m : line)
                if (m->isAlive) reading.push_back(m);
        const rules::Board expected = shuffledWith(picture, seed);

        engine::Random::seedStreams(seed);
        shuffle();

        ASSERT_EQ(manager->shuffleMahjongs, reading);
        EXPECT_EQ(manager->boardText(), expected.text());
        settle();
    }
}

TEST_F(ToolsTest, ShuffleOfOneKindStillReplacesEveryPicture) {
    build({"000", "00000"});
    std::vector<engine::SpritePtr> before;
    for (const auto& m : manager->board[0])
        if (m->isAlive) before.push_back(m->sprite);
    shuffle();
    EXPECT_EQ(manager->boardText(), textFromPicture({"000", "00000"}));
    for (size_t col = 0; col < before.size(); ++col) EXPECT_NE(at(0, static_cast<int>(col))->sprite, before[col]);
    EXPECT_EQ(manager->shuffleMahjongs.size(), 8u);
    EXPECT_TRUE(manager->canTouch);
    EXPECT_EQ(cellsOf(manager->clearableMahjongs).front(), (Cell{0, 0}));
}

TEST_F(ToolsTest, ShuffleWithoutPairLeftEndsTheStageFromFourTenths) {
    // Three tiles in a row, 0 0 1: a shuffle that gives 0 1 0 leaves no pair.
    const Picture picture = {"001"};
    const uint64_t seed = seedWhoseShuffleLeavesNoPair(picture);
    build(picture);
    engine::Random::seedStreams(seed);
    logLines.clear();
    shuffle();
    EXPECT_TRUE(hasLogLine("game is over tool 3"));
    EXPECT_FALSE(manager->canTouch);
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, -1), 2000 - 20 * 3 * 3);
    const double start = engine::Director::shared().elapsed();
    const MahjongPtr left = at(0, 0);
    const double blink = timeUntil([&] { return !left->sprite->isVisible(); });
    EXPECT_NEAR(blink, 0.4 + 0.2, kFrame + 1e-6);
    const double next = blink + timeUntil([&] { return stageLabel->getString() == "2"; });
    // The three left-over tiles are cleared 0.2 s apart: the last starts 0.4 s in.
    EXPECT_NEAR(next, 0.4 + 0.2 + 1.5 + 0.4 + 1.5 + 2.3 + 2.0, kFrame + 1e-6);
    const auto applause = effectTimes("Music/applause1.mp3");
    ASSERT_EQ(applause.size(), 1u);
    EXPECT_NEAR(applause[0] - start, 0.4 + 0.2 + 1.5 + 0.4, kFrame + 1e-6);
}

TEST_F(ToolsTest, SelectionMadeBeforeAShuffleStillConfirms) {
    build({"000"});
    EXPECT_FALSE(tap(0, 0));
    const MahjongList selected = manager->sameMahjongs;
    shuffle();
    EXPECT_TRUE(tap(0, 2));
    for (const auto& m : selected) EXPECT_FALSE(m->isAlive);
}

// The hint group reaches the controller on resume, 2.5 s into a stage opening, and after every
// clear or shuffle that leaves a move; it is always the first group found by the move test.
TEST_F(ToolsTest, HintIsHandedOverWheneverTheBoardLeavesAMove) {
    const Picture picture = {"2", "20", "1133"};
    struct Case {
        const char* what;
        Picture before;  // built first when not empty
        std::function<void()> change;
        double handedAfter;  // seconds after the change
        std::vector<Cell> hint;
    };
    const Case cases[] = {
        {"resume", {}, [&] { build(picture, false); }, 0.0, {{0, 0}, {0, 1}}},
        {"stage opening", {}, [&] { build(picture, true); }, 2.5, {{0, 0}, {0, 1}}},
        {"clear", picture, [&] { clearGroupAt(0, 0); }, 0.0, {{0, 0}, {1, 0}}},
        {"shuffle", {"000"}, [&] { shuffle(); }, 0.0, {{0, 0}, {0, 1}, {0, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.before.empty()) build(c.before);
        manager->animController->hintMahjongs.clear();
        c.change();
        if (c.handedAfter > 0) {
            EXPECT_TRUE(manager->animController->hintMahjongs.empty());
            advance(c.handedAfter + kFrame);
        }
        EXPECT_EQ(cellsOf(manager->clearableMahjongs), c.hint);
        EXPECT_EQ(manager->animController->hintMahjongs, manager->clearableMahjongs);
        settle();
    }
}

// The demonstration runs on the record in the cell the rules suggest.
TEST_F(ToolsTest, HammerDemonstrationTileIsTheRulesSuggestion) {
    for (const Picture& picture : {Picture{"02", "01"}, Picture{"00", "00"}, Picture{"2", "0100"}}) {
        build(picture);
        const MahjongPtr tile = manager->getHammerMah();
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile, at(tile->row, tile->col));
        EXPECT_EQ(tile->row * 10 + tile->col, manager->play.board().hammerPick());
    }
}

}  // namespace
}  // namespace boardtest
