// Clear effects: the staggered clear with its sounds, the returned delays, the flying score, the
// combo pictures with fireworks and the blink of the remaining tiles.
#include <algorithm>
#include <cmath>
#include <map>

#include "animation_test_helpers.h"
#include "board/ScoreManager.h"
#include "engine/core/Random.h"

using namespace anim_test;

namespace {

// Each test calls build() itself, because the table-driven ones need a fresh scene per case. Those
// run SetUp and TearDown inside their loops, on top of the pair gtest runs around the test body.
class ClearEffectsTest : public AnimationFixture {
protected:
    // A group of n live tiles in reading order over the bottom rows.
    MahjongList makeGroup(int n) {
        MahjongList group;
        for (int i = 0; i < n; ++i) {
            // Ten tiles to a row: tile 13 lands at row 1, column 3, and a group of 25 reaches into
            // row 2. The grid must already hold records, since the old one is read before it is
            // replaced.
            const int row = i / 10, col = i % 10;
            // The old picture is a child of the board node, so replacing the record alone would
            // leave it on the board under the new one.
            grid[row][col]->sprite->removeFromParent();
            grid[row][col] = makeRecord(row, col, true, true, 1);
            group.push_back(grid[row][col]);
        }
        return group;
    }

    // Times are seconds after the `since` given to watchClear, and -1 means the event was not seen
    // during the watch. The three effect vectors run in parallel: entry k of each belongs to the
    // same effect.
    struct Seen {
        std::vector<double> pictureGoneAt;  // per tile: when its picture left the board
        std::vector<engine::Vec2> effectAt;  // positions of the clear effects, in order of appearance
        std::vector<double> effectStartAt;
        std::vector<double> effectEndAt;
    };

    // Runs the clock for `seconds`, noting when each tile's picture goes and each effect comes and goes.
    Seen watchClear(const MahjongList& group, double since, double seconds) {
        Seen seen;
        seen.pictureGoneAt.assign(group.size(), -1);
        // Holding the effects here keeps them alive after they leave the layer. Their parent can
        // then still be read, and a new effect cannot reuse the address of an old one and be
        // mistaken for it in `index`.
        std::vector<engine::NodePtr> known;
        std::map<engine::Node*, size_t> index;
        advanceTo(seconds, since, [&] {
            // The state is sampled once per frame, so a noted time can trail the real event by up
            // to a frame. The tests therefore compare with a tolerance of one and a half frames.
            for (size_t i = 0; i < group.size(); ++i)
                if (seen.pictureGoneAt[i] < 0 && !group[i]->sprite->getParent()) seen.pictureGoneAt[i] = now() - since;
            for (const auto& c : layer->getChildren()) {
                // Any child of the layer other than the board node counts as a clear effect, so a
                // test using this helper must not add other children to the layer meanwhile.
                if (c == boardNode || index.count(c.get())) continue;
                index[c.get()] = known.size();
                known.push_back(c);
                seen.effectAt.push_back(c->getPosition());
                seen.effectStartAt.push_back(now() - since);
                seen.effectEndAt.push_back(-1);
            }
            for (size_t k = 0; k < known.size(); ++k)
                if (seen.effectEndAt[k] < 0 && !known[k]->getParent()) seen.effectEndAt[k] = now() - since;
        });
        return seen;
    }
};

// The expected numbers follow from min(tiles, limit): that many tiles sound, and the last start is
// one less than it times the interval. For 14 tiles with limit 10 that is 9 * 0.2 = 1.8 s.
struct ClearCase {
    int tiles;
    int limit;
    float expectedDelay;  // start of the last staggered tile
    float interval;
    int soundedTiles;
    bool rising;
};

TEST_F(ClearEffectsTest, StaggersEffectsSoundsAndPitchesAndReturnsTheLastStart) {
    const ClearCase cases[] = {
        {2, 20, 0.1f, 0.1f, 2, true},    // tap clear
        {25, 20, 1.9f, 0.1f, 20, true},  // tap clear past the limit: the rest start silently with the 20th
        {3, 10, 0.4f, 0.2f, 3, false},   // end of stage
        {14, 10, 1.8f, 0.2f, 10, false},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.tiles) + " tiles, limit " + std::to_string(c.limit));
        SetUp();
        build();
        MahjongList group = makeGroup(c.tiles);
        std::vector<engine::Vec2> cells;
        // The positions are copied before the clear starts, to be compared later with where the
        // effects appeared.
        for (const auto& t : group) cells.push_back(t->sprite->getPosition());
        const double t0 = now();
        const float delay = ctrl->animClearMahjong(group, c.limit);
        EXPECT_NEAR(delay, c.expectedDelay, 1e-5);
        // Both stage-end rows use limit 10 and the tap rows use 20, so the limit also supplies the
        // stage-end flag here.
        EXPECT_FLOAT_EQ(delay, AnimationController::getAnimClearMahjongDelay(c.tiles, c.limit, c.limit == 10));

        Seen seen = watchClear(group, t0, c.expectedDelay + 1.0);
        for (int i = 0; i < c.tiles; ++i) {
            // Tiles past the limit share the start of the last staggered one: with limit 20, tiles
            // 19 to 24 all go at 1.9 s.
            const double start = std::min(i, c.limit - 1) * c.interval;
            EXPECT_NEAR(seen.pictureGoneAt[i], start, kFrame * 1.5) << "tile " << i;
        }
        ASSERT_EQ(seen.effectAt.size(), static_cast<size_t>(c.tiles));
        for (int i = 0; i < c.tiles; ++i) {
            // Effects are looked up by position and not by index, since several can appear in the
            // same frame.
            EXPECT_NE(std::find(seen.effectAt.begin(), seen.effectAt.end(), cells[i]), seen.effectAt.end());
            EXPECT_NEAR(seen.effectEndAt[i] - seen.effectStartAt[i], kClearEffectFrames * kFrame, kFrame * 1.5);
        }
        auto sounds = playsOf("Music/clear.mp3");
        ASSERT_EQ(sounds.size(), static_cast<size_t>(c.soundedTiles));
        for (size_t i = 0; i < sounds.size(); ++i) {
            EXPECT_NEAR(sounds[i].time - t0, i * c.interval, kFrame * 1.5);
            // A tap clear raises the pitch by 0.15 per sound, giving 0.9, 1.05, 1.2 and so on,
            // while the stage end stays at 1.0.
            EXPECT_NEAR(sounds[i].pitch, c.rising ? 0.9 + 0.15 * i : 1.0, 1e-5);
        }
        // Only pictures go: the records stay as the board manager left them.
        for (const auto& t : group) EXPECT_TRUE(t->isAlive);
        TearDown();
    }
}

TEST_F(ClearEffectsTest, StoppingATilePicturesActionsCancelsItsPendingClear) {
    build();
    MahjongList group = makeGroup(3);
    const double t0 = now();
    ctrl->animClearMahjong(group, 20);
    // The third tile is due at 0.2 s and no frame has run yet, so its clear is still waiting as an
    // action on its picture. Stopping it must drop the removal, the effect and the sound together,
    // leaving the other two tiles untouched.
    group[2]->sprite->stopAllActions();
    Seen seen = watchClear(group, t0, 1.0);
    EXPECT_GE(seen.pictureGoneAt[0], 0);
    EXPECT_GE(seen.pictureGoneAt[1], 0);
    EXPECT_LT(seen.pictureGoneAt[2], 0);
    EXPECT_EQ(group[2]->sprite->getParent(), boardNode.get());
    EXPECT_EQ(seen.effectAt.size(), 2u);
    EXPECT_EQ(playsOf("Music/clear.mp3").size(), 2u);
}

TEST_F(ClearEffectsTest, DelayWithoutAnimatingMatchesTheStagger) {
    struct Case { int count, limit; bool stageEnd; float expected; };
    // The second row of cases covers the lower bound. A single tile has nothing to wait for, and a
    // count or limit of zero or less must give 0 and not a negative delay, as (0 - 1) * interval
    // would.
    const Case cases[] = {
        {3, 10, true, 0.4f}, {14, 10, true, 1.8f}, {2, 20, false, 0.1f}, {25, 20, false, 1.9f},
        {1, 20, false, 0.f}, {0, 10, true, 0.f}, {5, 0, false, 0.f}, {-3, 20, false, 0.f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(AnimationController::getAnimClearMahjongDelay(c.count, c.limit, c.stageEnd), c.expected, 1e-5)
            << c.count << " / " << c.limit;
    }
    build();
    EXPECT_EQ(ctrl->animClearMahjong({}, 20), 0.f);
    EXPECT_TRUE(audio->plays().empty());
}

TEST_F(ClearEffectsTest, ScoreFliesAsATotalAndAtMostTenPerTileLabels) {
    struct Case { int group; std::vector<int> values; };
    // Values rise by 10 from 5. The group of 12 gets only ten labels, and the last one jumps from
    // 85 to 115, which is 5 + 10 * 11, the value of the twelfth tile.
    const Case cases[] = {
        {3, {5, 15, 25}},
        {12, {5, 15, 25, 35, 45, 55, 65, 75, 85, 115}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("group of " + std::to_string(c.group));
        SetUp();
        build();
        const engine::Vec2 from = cellPosition(2, 3), to(600.f, 1200.f);
        const double t0 = now();
        ctrl->animScoreFly(c.group, from, to);
        // The labels come in child order, which puts the total first and the per-tile labels after
        // it.
        auto labels = labelsOf(ctrl);
        ASSERT_EQ(labels.size(), c.values.size() + 1);
        engine::LabelPtr total = labels.front();
        EXPECT_EQ(total->getString(), std::to_string(ScoreManager::getScore(c.group)));
        EXPECT_EQ(total->getFontSize(), 100.f);
        EXPECT_EQ(total->getPosition(), from);

        std::vector<engine::LabelPtr> perTile(labels.begin() + 1, labels.end());
        int sum = 0;
        for (size_t k = 0; k < perTile.size(); ++k) {
            EXPECT_EQ(perTile[k]->getString(), std::to_string(c.values[k]));
            EXPECT_FALSE(perTile[k]->isVisible());
            EXPECT_EQ(perTile[k]->getPosition(), from);
            sum += c.values[k];
        }
        // Only a group below ten has its labels add up to the total, as in 5 + 15 + 25 = 45. With
        // 12 tiles some values have no label.
        if (c.group < 10) { EXPECT_EQ(sum, ScoreManager::getScore(c.group)); }

        std::vector<double> shownAt(perTile.size(), -1), goneAt(perTile.size(), -1);
        double totalGoneAt = -1;
        advanceTo(3.0, t0, [&] {
            // The half-frame window picks out the single frame at 0.1 s, when the total has risen
            // 200 above its start.
            if (std::abs(now() - t0 - 0.1) < kFrame / 2) { EXPECT_EQ(total->getPosition(), from + engine::Vec2(0, 200)); }
            for (size_t k = 0; k < perTile.size(); ++k) {
                if (shownAt[k] < 0 && perTile[k]->isVisible()) shownAt[k] = now() - t0;
                if (goneAt[k] < 0 && !perTile[k]->getParent()) {
                    goneAt[k] = now() - t0;
                    // The end point takes only its height from `to`; horizontally the labels meet
                    // at the middle of the screen. The label is still readable after its removal
                    // because `perTile` holds it.
                    EXPECT_EQ(perTile[k]->getPosition(), engine::Vec2(width() / 2, to.y + 15));
                    EXPECT_FLOAT_EQ(perTile[k]->getScale(), 0.5f);
                }
            }
            if (totalGoneAt < 0 && !total->getParent()) totalGoneAt = now() - t0;
        });
        for (size_t k = 0; k < perTile.size(); ++k) {
            // Label k appears at 0.15 * k and lives one second, so the tenth shows at 1.35 s and
            // goes at 2.35 s, inside the 3 s watched.
            EXPECT_NEAR(shownAt[k], 0.15 * k, kFrame * 1.5) << "label " << k;
            EXPECT_NEAR(goneAt[k] - shownAt[k], 1.0, kFrame * 1.5) << "label " << k;
        }
        EXPECT_NEAR(totalGoneAt, 1.1, kFrame * 1.5);
        TearDown();
    }
}

TEST_F(ClearEffectsTest, ComboPictureBySizeAndLanguageWithSoundsAndFireworks) {
    struct Case { int group; std::string lang; std::string picture; };
    // The cases sit on both sides of each threshold: nothing below 5, "good" for 5 and 6, "cool"
    // for 7 and 8, "great" from 9 up.
    const Case cases[] = {
        {4, "EN", ""},
        {5, "EN", "SceneGame/goodtextEN.png"},
        {6, "CN", "SceneGame/goodtextCN.png"},
        {7, "TW", "SceneGame/cooltextTW.png"},
        {8, "EN", "SceneGame/cooltextEN.png"},
        {9, "CN", "SceneGame/greattextCN.png"},
        {30, "EN", "SceneGame/greattextEN.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("group of " + std::to_string(c.group) + " " + c.lang);
        SetUp();
        build(c.lang == "EN" ? 0 : c.lang == "CN" ? 1 : 2, c.lang);
        const double t0 = now();
        ctrl->animGood(c.group);
        auto pictures = childrenOfKind(ctrl, "sprite");
        if (c.picture.empty()) {
            EXPECT_TRUE(pictures.empty());
            // Waiting well past the length of a full combo also catches a sound that would start
            // late.
            advance(5.0);
            EXPECT_TRUE(audio->plays().empty());
            TearDown();
            continue;
        }
        ASSERT_EQ(pictures.size(), 1u);
        auto picture = std::static_pointer_cast<engine::Sprite>(pictures[0]);
        EXPECT_EQ(picture->getFile(), c.picture);
        EXPECT_EQ(picture->getPosition(), engine::Vec2(width() / 2, 0.75f * height()));
        EXPECT_FLOAT_EQ(picture->getScale(), 1.5f);
        EXPECT_EQ(playsOf("Music/cheers.mp3").size(), 1u);
        EXPECT_EQ(playsOf("Music/applause.mp3").size(), 1u);
        advanceTo(0.2, t0);
        EXPECT_FLOAT_EQ(picture->getScale(), 0.8f);
        advanceTo(0.7, t0);
        EXPECT_TRUE(picture->isVisible());
        // One frame before and one frame after 2.2 s bracket the moment of removal.
        advanceTo(2.2 - kFrame, t0);
        EXPECT_NE(picture->getParent(), nullptr);
        advanceTo(2.2 + kFrame, t0);
        EXPECT_EQ(picture->getParent(), nullptr);
        advanceTo(4.5, t0);
        EXPECT_EQ(playsStartingWith("Music/fire").size(), 10u);
        TearDown();
    }
}

// Fireworks draw from the effects' stream only, so no effect ever changes a deal.
TEST_F(ClearEffectsTest, FireworksBurstBehindTheTilesWithTheDrawsInOrder) {
    build();
    // The seed is set just before the call so that the replay below, starting from the same 99,
    // meets the same sequence.
    engine::Random::effects().seed(99);
    // This is a copy of the deals stream, so drawing from it later does not advance the real one.
    engine::Random dealsBefore = engine::Random::deals();
    const double t0 = now();
    ctrl->animFire(10);

    std::vector<engine::NodePtr> bursts;
    std::vector<double> burstEnd;
    // Waits reach up to 4 s and a firework lasts 60 frames, so 6 s leaves a second to spare for
    // the last removal.
    advanceTo(4.0 + 2 * kFireworkFrames * kFrame, t0, [&] {
        for (const auto& c : boardNode->getChildren()) {
            // Depth -1 places a burst behind the tiles and also tells it apart from the other
            // children of the board node.
            if (c->getLocalZOrder() == -1 && std::find(bursts.begin(), bursts.end(), c) == bursts.end()) {
                bursts.push_back(c);
                burstEnd.push_back(-1);
            }
        }
        for (size_t k = 0; k < bursts.size(); ++k)
            if (burstEnd[k] < 0 && !bursts[k]->getParent()) burstEnd[k] = now();
    });
    ASSERT_EQ(bursts.size(), 10u);
    auto sounds = playsStartingWith("Music/fire");
    ASSERT_EQ(sounds.size(), 10u);
    EXPECT_NEAR(sounds[0].time, t0, kFrame * 1.5);

    // Replay the draws: nine waits, then per burst in the order they went off x, y, scale, r, g, b
    // and the sound.
    engine::Random random(99);
    // Only nine waits are drawn for ten fireworks because the first goes off at once.
    for (int k = 1; k < 10; ++k) (void)random.floatIn(0.f, 4.f);
    const float w = width(), h = height();
    for (size_t k = 0; k < bursts.size(); ++k) {
        const float x = random.floatIn(0.2f * w, 0.8f * w);
        const float y = random.floatIn(0.3f * h, 0.8f * h);
        const float scale = random.floatIn(0.8f, 1.5f);
        // Braces evaluate their entries from left to right, which fixes the draw order as red,
        // green, blue. Arguments in a plain function call would have no such guarantee.
        const engine::Color3B color{static_cast<uint8_t>(random.floatIn(0.f, 255.f)),
                                    static_cast<uint8_t>(random.floatIn(0.f, 255.f)),
                                    static_cast<uint8_t>(random.floatIn(0.f, 255.f))};
        const int sound = random.intIn(1, 3);
        EXPECT_EQ(bursts[k]->getPosition(), engine::Vec2(x, y)) << "burst " << k;
        EXPECT_FLOAT_EQ(bursts[k]->getScale(), scale);
        EXPECT_EQ(bursts[k]->getColor(), color);
        EXPECT_EQ(sounds[k].file, "Music/fire" + std::to_string(sound) + ".mp3");
        EXPECT_GT(burstEnd[k], 0) << "burst " << k << " was never removed";
    }
    // Every draw came from the effects' stream: the next deal is the one it would have been.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(engine::Random::deals().intIn(0, 4), dealsBefore.intIn(0, 4));
}

TEST_F(ClearEffectsTest, RemainingTilesBlinkAndEndVisible) {
    build();
    MahjongList group = makeGroup(3);
    const double t0 = now();
    ctrl->animBlink(group);
    // Five blinks: each tile goes dark five separate times.
    std::vector<int> hidings(group.size(), 0);
    std::vector<bool> wasVisible(group.size(), true);
    // Changes from visible to hidden are counted, not dark frames, since one blink can stay dark
    // for several frames. Five blinks in 1.5 s leave 0.3 s for each.
    advanceTo(1.5 - kFrame, t0, [&] {
        for (size_t i = 0; i < group.size(); ++i) {
            const bool visible = group[i]->sprite->isVisible();
            if (wasVisible[i] && !visible) ++hidings[i];
            wasVisible[i] = visible;
        }
    });
    advanceTo(1.5 + kFrame, t0);
    for (size_t i = 0; i < group.size(); ++i) {
        EXPECT_EQ(hidings[i], 5) << "tile " << i;
        EXPECT_TRUE(group[i]->sprite->isVisible());
        // A leftover action could hide the tile again later, so being visible now is not enough.
        EXPECT_EQ(group[i]->sprite->getNumberOfRunningActions(), 0u);
    }
}

}  // namespace
