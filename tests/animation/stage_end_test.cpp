// Stage end: the passed banner, the bonus tally while the remaining tiles go, the count-down that
// moves the bonus into the score, the labels' removal and the return to the main menu.
#include <cstdlib>

#include "animation_test_helpers.h"
#include "board/ScoreManager.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"

using namespace anim_test;

namespace {

// Checks sprites, labels, sounds and the score at stepped moments while the controller plays the
// end of a stage. animClearMahjong creates bonusLabel and remainLabel and starts the tally,
// animBonus then works on that same bonusLabel, and animClearBonusLabelRemove drops both. Stage
// and score reach the controller through the shared Store, so setScore must run before animPass.
// Sounds are counted from the fixture's play log, which a test clears when earlier sounds would
// mix with those it counts.
class StageEndTest : public AnimationFixture {
protected:
    // Fills the grid from cell (0,0), ten to a row: 12 tiles take all of row 0 and cells (1,0) and
    // (1,1). The old picture is detached first, so a cell never holds two sprites.
    MahjongList remaining(int n) {
        MahjongList tiles;
        for (int i = 0; i < n; ++i) {
            const int row = i / 10, col = i % 10;
            grid[row][col]->sprite->removeFromParent();
            grid[row][col] = makeRecord(row, col, true, true, 2);
            tiles.push_back(grid[row][col]);
        }
        return tiles;
    }

    // The number in a bonus text, whatever its language.
    static int numberIn(const std::string& text) {
        // Only ASCII digits are looked for, so multi-byte prefixes are skipped, and atoi stops at
        // the suffix: "奖励分数： 40分" gives 40. A text without a digit gives -1.
        const size_t digit = text.find_first_of("0123456789");
        return digit == std::string::npos ? -1 : std::atoi(text.c_str() + digit);
    }

    // Distinct texts the label shows over `seconds`, each with the time it first showed.
    std::vector<std::pair<std::string, double>> textsOver(const engine::LabelPtr& label, double seconds,
                                                          double since) {
        // The first entry is the text already showing. A later text is compared with the last
        // entry only, so the sequence 3, 1, 2, 3 yields four entries although 3 comes twice.
        std::vector<std::pair<std::string, double>> seen{{label->getString(), now() - since}};
        advanceTo(seconds, since, [&] {
            if (label->getString() != seen.back().first) seen.emplace_back(label->getString(), now() - since);
        });
        return seen;
    }

    void setScore(int stage, int score) {
        engine::Store::shared().setInt(keys::CURRENT_STAGE, stage);
        engine::Store::shared().setInt(keys::CURRENT_SCORE, score);
    }

    std::vector<engine::NodePtr> banners() const { return childrenOfKind(ctrl, "sprite"); }
};

TEST_F(StageEndTest, BannerShowsOncePerStageWhenTheScoreReachesTheTarget) {
    struct Case { int stage; int aboveTarget; std::string lang; bool shown; };
    // Offset 0 pins the boundary: reaching the target exactly passes, one point less does not.
    const Case cases[] = {
        {1, 0, "EN", true}, {1, -1, "EN", false}, {4, 300, "CN", true}, {2, -500, "TW", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + ", " + std::to_string(c.aboveTarget) + " above target");
        SetUp();
        build(0, c.lang);
        setScore(c.stage, ScoreManager::getTargetScore(c.stage) + c.aboveTarget);
        const double t0 = now();
        ctrl->animPass();
        ctrl->animPass();  // a second clear in the same stage
        EXPECT_EQ(ctrl->isPassShown, c.shown);
        EXPECT_EQ(banners().size(), c.shown ? 1u : 0u);
        EXPECT_EQ(playsOf("Music/applause1.mp3").size(), c.shown ? 1u : 0u);
        if (!c.shown) {
            EXPECT_EQ(ctrl->passSprite, nullptr);
            TearDown();
            continue;
        }
        ASSERT_NE(ctrl->passSprite, nullptr);
        EXPECT_EQ(ctrl->passSprite->getFile(), "SceneGame/passtext" + c.lang + ".png");
        EXPECT_EQ(ctrl->passSprite->getPosition(), engine::Vec2(width() / 2, 0.7f * height()));
        EXPECT_FLOAT_EQ(ctrl->passSprite->getScale(), 1.5f);
        advanceTo(0.2, t0);
        EXPECT_FLOAT_EQ(ctrl->passSprite->getScale(), 1.f);
        EXPECT_NEAR(ctrl->passSprite->getRotation(), 360.f, 0.01f);
        advanceTo(1.0, t0);
        EXPECT_FLOAT_EQ(ctrl->passSprite->getScale(), 0.3f);
        EXPECT_EQ(ctrl->passSprite->getPosition(), engine::Vec2(0.88f * width(), 0.8f * height()));
        advanceTo(4.5, t0);
        EXPECT_EQ(playsStartingWith("Music/fire").size(), 10u);
        EXPECT_NE(ctrl->passSprite->getParent(), nullptr);  // stays, small, in its corner

        // The next stage set-up removes it and can show it again.
        engine::SpritePtr first = ctrl->passSprite;
        ctrl->animPassRemove();
        EXPECT_EQ(first->getParent(), nullptr);
        EXPECT_EQ(ctrl->passSprite, nullptr);
        ctrl->animPassRemove();
        // The test lowers the flag itself and does not rely on the removal for it, so that
        // animPass may show the banner again.
        ctrl->isPassShown = false;
        ctrl->animPass();
        EXPECT_EQ(banners().size(), 1u);
        EXPECT_EQ(playsOf("Music/applause1.mp3").size(), 2u);
        TearDown();
    }
}

// Expected texts for one language and tile count. The bonus text is split around its number
// because that number changes during the tally, while the remaining text stays fixed.
struct TallyCase {
    int language;
    int remaining;
    std::string bonusPrefix, bonusSuffix, remainText;
};

TEST_F(StageEndTest, BonusLabelTalliesTheTilesSeenSoFar) {
    const TallyCase cases[] = {
        {0, 3, "Bonus： ", "", "Remain： 3"},
        {1, 3, "奖励分数： ", "分", "剩余麻将： 3个"},
        {2, 12, "獎勵分數： ", "分", "剩餘麻將： 12個"},
        {0, 12, "Bonus： ", "", "Remain： 12"},
    };
    auto bonusText = [](const TallyCase& c, int tiles) {
        return c.bonusPrefix + std::to_string(ScoreManager::getBonusScore(tiles, 2000)) + c.bonusSuffix;
    };
    for (const TallyCase& c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.language) + ", " + std::to_string(c.remaining) + " tiles");
        SetUp();
        build(c.language);
        MahjongList tiles = remaining(c.remaining);
        const double t0 = now();
        ctrl->animClearMahjong(tiles, 10);
        ASSERT_NE(ctrl->bonusLabel, nullptr);
        ASSERT_NE(ctrl->remainLabel, nullptr);
        EXPECT_EQ(ctrl->bonusLabel->getFontSize(), 50.f);
        EXPECT_EQ(ctrl->remainLabel->getFontSize(), 38.f);
        EXPECT_EQ(ctrl->bonusLabel->getPosition(), engine::Vec2(width() / 2, 0.6f * height()));
        EXPECT_EQ(ctrl->remainLabel->getPosition(), engine::Vec2(width() / 2, 0.545f * height()));
        EXPECT_EQ(ctrl->remainLabel->getString(), c.remainText);

        auto seen = textsOver(ctrl->bonusLabel, 2.5, t0);
        // The tally stops at ten tiles: with 12 remaining the label starts with the text for 12
        // and then shows those for 1 to 10. With 3 the order is 3, 1, 2, 3.
        const int tallied = std::min(c.remaining, 10);
        std::vector<std::string> expected{bonusText(c, c.remaining)};
        // textsOver records changes only, so two neighbouring counts with the same bonus must give
        // a single expected entry.
        for (int k = 1; k <= tallied; ++k)
            if (bonusText(c, k) != expected.back()) expected.push_back(bonusText(c, k));
        ASSERT_EQ(seen.size(), expected.size());
        for (size_t k = 0; k < seen.size(); ++k) {
            EXPECT_EQ(seen[k].first, expected[k]);
            // Entry 0 is the text from before the tally and is not timed. Entry 1 follows at 0 s,
            // entry 2 at 0.2 s and entry 10 at 1.8 s, inside the 2.5 s window.
            if (k > 0) { EXPECT_NEAR(seen[k].second, 0.2 * (k - 1), kFrame * 1.5); }
        }
        EXPECT_EQ(ctrl->remainLabel->getString(), c.remainText);
        TearDown();
    }
}

TEST_F(StageEndTest, CountDownMovesTheBonusIntoTheScoreStepByStep) {
    build();
    const int before = 2600;
    auto scoreLabel = engine::Label::create(std::to_string(before), "FZJZJT.ttf", 40);
    layer->addChild(scoreLabel);
    ScoreManager scores(scoreLabel);
    const int bonus = ScoreManager::getBonusScore(3, 2000);
    // animBonus needs the label made here, and the two seconds that follow let the tally of three
    // tiles end, so that it no longer rewrites the text.
    ctrl->animClearMahjong(remaining(3), 10);
    advance(2.0);
    const engine::Vec2 lifted = ctrl->bonusLabel->getPosition() + engine::Vec2(0, 0.17f * height());
    // The tiles' own clearing sounds use the same file as the count-down steps, so they are
    // dropped before the steps are counted.
    audio->clear();

    const double t0 = now();
    ctrl->animBonus(before, &scores, 3);
    advanceTo(0.3, t0);
    EXPECT_NEAR(ctrl->bonusLabel->getPositionX(), lifted.x, 0.01f);
    EXPECT_NEAR(ctrl->bonusLabel->getPositionY(), lifted.y, 0.01f);
    EXPECT_FLOAT_EQ(ctrl->bonusLabel->getScale(), 0.9f);

    std::vector<int> shown;
    advanceTo(0.3 + 2.2, t0, [&] {
        const int value = numberIn(ctrl->bonusLabel->getString());
        // Checked at each new value, so both labels must change within the same frame: their sum
        // stays at before + bonus.
        if (shown.empty() || shown.back() != value) {
            shown.push_back(value);
            // The score rises by exactly what the label has given away.
            EXPECT_EQ(std::atoi(scoreLabel->getString().c_str()), before + bonus - value);
        }
    });
    ASSERT_EQ(shown.size(), 20u);
    // Multiplying before dividing makes the last step exact: k = 19 takes away the whole bonus and
    // the label ends at 0, even if the bonus is no multiple of 20.
    for (int k = 0; k < 20; ++k) EXPECT_EQ(shown[k], bonus - (k + 1) * bonus / 20);
    EXPECT_EQ(scoreLabel->getString(), std::to_string(before + bonus));
    auto steps = playsOf("Music/clear.mp3");
    ASSERT_EQ(steps.size(), 20u);
    for (size_t k = 0; k < steps.size(); ++k) EXPECT_NEAR(steps[k].time - steps[0].time, 0.1 * k, kFrame * 1.5);
    EXPECT_NEAR(steps[0].time - t0, 0.3, kFrame * 1.5);
}

TEST_F(StageEndTest, LabelsAreRemovedOnceAndLaterStepsFindNothing) {
    build();
    ctrl->animClearMahjong(remaining(2), 10);
    engine::LabelPtr bonus = ctrl->bonusLabel, remain = ctrl->remainLabel;
    ctrl->animClearBonusLabelRemove();
    EXPECT_EQ(bonus->getParent(), nullptr);
    EXPECT_EQ(remain->getParent(), nullptr);
    EXPECT_EQ(ctrl->bonusLabel, nullptr);
    EXPECT_EQ(ctrl->remainLabel, nullptr);
    ctrl->animClearBonusLabelRemove();

    // Without a label the tally, the transfer and the count-down do nothing.
    auto scoreLabel = engine::Label::create("100", "FZJZJT.ttf", 40);
    layer->addChild(scoreLabel);
    ScoreManager scores(scoreLabel);
    // No time has passed since animClearMahjong, so the sounds of its two tiles are still to come
    // and land in the emptied log.
    audio->clear();
    ctrl->animClearBonusDelay(0, 0.f);
    ctrl->animBonus(100, &scores, 2);
    advance(3.0);
    EXPECT_EQ(scoreLabel->getString(), "100");
    EXPECT_EQ(playsOf("Music/clear.mp3").size(), 2u);  // the two tiles' own sounds, no count-down
    EXPECT_TRUE(labelsOf(ctrl).empty());
}

TEST_F(StageEndTest, ANewStageEndClearReplacesLabelsThatWereNeverRemoved) {
    build();
    ctrl->animClearMahjong(remaining(2), 10);
    engine::LabelPtr oldBonus = ctrl->bonusLabel, oldRemain = ctrl->remainLabel;
    ctrl->animClearMahjong(remaining(3), 10);
    EXPECT_EQ(oldBonus->getParent(), nullptr);
    EXPECT_EQ(oldRemain->getParent(), nullptr);
    auto labels = labelsOf(ctrl);
    // Exactly two labels means the old pair is gone; the fatal check also guards the index
    // accesses below.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], ctrl->bonusLabel);
    EXPECT_EQ(labels[1], ctrl->remainLabel);
    EXPECT_EQ(ctrl->remainLabel->getString(), "Remain： 3");
}

TEST_F(StageEndTest, GameOverTextDropsAndTheMainMenuFollowsWithACrossFade) {
    build();
    int built = 0;
    // The factory is set on the class, not on ctrl, and counts through a reference to a local
    // variable, so it must not be called once this test has ended.
    AnimationController::setMainMenuSceneFactory([&] {
        ++built;
        return engine::Scene::create();
    });
    auto textOver = engine::Node::create();
    // An x of 200 shows that the drop leaves the horizontal position alone; y is replaced by the
    // screen height, whatever it was before.
    textOver->setPosition(200.f, 50.f);
    layer->addChild(textOver);
    const double t0 = now();
    ctrl->animOver(textOver);
    EXPECT_TRUE(ctrl->touchShield->isVisible());
    EXPECT_EQ(textOver->getPosition(), engine::Vec2(200.f, height()));
    advanceTo(1.5, t0);
    EXPECT_NEAR(textOver->getPositionY(), 0.6f * height(), 0.01f);
    EXPECT_EQ(textOver->getPositionX(), 200.f);
    // One frame earlier the factory must not have run: the menu is built when the 3 s are over,
    // not when the text lands.
    advanceTo(3.0 - kFrame, t0);
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(ctrl->touchShield->isVisible());
    advanceTo(3.0, t0);
    EXPECT_EQ(built, 1);
    stepFrames(1);  // the director takes the new scene at its next step
    EXPECT_TRUE(engine::Director::shared().isInTransition());
    EXPECT_EQ(engine::Director::shared().transitionKind(), engine::Transition::Kind::CrossFade);
}

TEST_F(StageEndTest, GameOverWithoutAMainMenuLogsOneLineAndStays) {
    build();
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    auto textOver = engine::Node::create();
    layer->addChild(textOver);
    ctrl->animOver(textOver);
    advance(3.5);
    // The sink writes to a local vector, so it is taken out again before that vector goes out of
    // scope.
    engine::setLogSink(nullptr);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(engine::Director::shared().getRunningScene(), scene);
}

}  // namespace
