// The dice and hammer buttons: prices in stars, the shuffle, arming and using the hammer, notices.
#include <algorithm>

#include "animation/AnimationController.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "tests/screens/scenegame_helpers.h"

namespace scenegame_test {
namespace {

// Expected for language 0, and also for a language number the game doesn't know.
constexpr const char* kDiceNotice = "Consumed 3 stars for DICE tool";
constexpr const char* kHammerNotice = "HAMMER will consume 1 star";

// The tests press the buttons or tap cells, then compare the stored stars and board with the
// labels and the hammer state on the screen.
class SceneGameTools : public SceneGameFixture {
protected:
    // Board and stars go into the store first, because the screen opens on what is stored. It may
    // be called again within one test to start afresh. A failed ASSERT in here leaves only this
    // helper, not the test that called it.
    void startWith(const std::vector<std::string>& rows, int stars) {
        engine::Store::shared().setString(keys::MAHJONG, boardFromRows(rows));
        engine::Store::shared().setInt(keys::STAR_NUM, stars);
        startScreen(false);
        ASSERT_TRUE(board().canTouch);
        ASSERT_TRUE(screen->btnHammer);
    }
    // One character per cell, with '9' for an empty one, so comparing two of these strings shows
    // whether any cell changed.
    std::string storedBoard() const {
        return engine::Store::shared().getString(keys::MAHJONG, "");
    }
    int stars() const { return storedInt(keys::STAR_NUM, 0); }
};

// The exact price is the boundary: 3 stars must be accepted, and 3 - 3 leaves 0 in the store and
// on the label.
TEST_F(SceneGameTools, DiceWithExactlyThreeStarsShufflesAndLeavesNone) {
    startWith(kCrowdedRows, 3);
    const std::string before = storedBoard();

    ASSERT_TRUE(press("btnDice"));
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(stars(), 0);
    EXPECT_EQ(screen->starLabel->getString(), "0");
    const std::string after = storedBoard();
    EXPECT_NE(after, before);
    // A shuffle moves tiles but neither adds nor removes any, so the count of each kind, and of
    // empty cells, must stay the same.
    for (char kind : {'0', '1', '2', '3', '4', '9'})
        EXPECT_EQ(std::count(after.begin(), after.end(), kind),
                  std::count(before.begin(), before.end(), kind))
            << "kind " << kind;
    ASSERT_TRUE(screen->diceTipLabel);
    EXPECT_EQ(screen->diceTipLabel->getString(), kDiceNotice);
}

// Too few stars: the click, the price in a notice that goes like the shuffle's, the star count
// flashing, and nothing charged or changed.
TEST_F(SceneGameTools, AToolPressedWithTooFewStarsShowsItsPriceAndFlashesTheStars) {
    // Each count is one star below the tool's price: 2 for the dice at 3, and 0 for the hammer at
    // 1.
    const struct {
        const char* button;
        int stars;
        const char* notice;
    } cases[] = {
        {"btnDice", 2, "Not enough stars: DICE costs 3"},
        {"btnHammer", 0, "Not enough stars: HAMMER costs 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        startWith(kCrowdedRows, c.stars);
        const std::string before = storedBoard();
        // The click count is compared with its value before the press, as the second case runs in
        // the same test as the first.
        const int clicksBefore = clicks();
        ASSERT_TRUE(press(c.button));
        EXPECT_EQ(clicks(), clicksBefore + 1);
        EXPECT_EQ(stars(), c.stars);
        EXPECT_EQ(storedBoard(), before);
        EXPECT_FALSE(screen->isHammerMode);
        EXPECT_FALSE(screen->diceTipLabel);
        EXPECT_FALSE(screen->hammerTipLabel);
        ASSERT_TRUE(screen->priceTipLabel);
        // Held here so that the label can still be examined after the screen has let go of it.
        const engine::LabelPtr notice = screen->priceTipLabel;
        EXPECT_EQ(notice->getString(), c.notice);
        EXPECT_EQ(noticesShowing(c.notice), 1);

        // The star count blinks for a moment and ends shown, with the same count.
        bool hidden = false;
        // 48 frames of 1/60 s make 0.8 s. The label is looked at on every frame because it ends up
        // visible, so a single check afterwards would miss the blink.
        for (int frame = 0; frame < 48; ++frame, advance(1.0 / 60.0))
            hidden = hidden || !screen->starLabel->isVisible();
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(screen->starLabel->isVisible());
        // The blink must be over within those 0.8 s, leaving no action behind that could hide the
        // count later.
        EXPECT_EQ(screen->starLabel->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(screen->starLabel->getString(), std::to_string(c.stars));

        // By now the notice has grown to full size and hasn't begun to fade; 3 s later it is fully
        // transparent.
        EXPECT_FLOAT_EQ(notice->getScale(), 1.f);
        EXPECT_EQ(notice->getOpacity(), 255);
        advance(3.0);
        EXPECT_EQ(notice->getOpacity(), 0);
        ASSERT_TRUE(press(c.button));  // pressed again: one notice, not two
        EXPECT_EQ(noticesShowing(c.notice), 1);
        EXPECT_EQ(notice->getParent(), nullptr);
        // A touch on the board takes the notice away, as it does with the shuffle's.
        tapCell(8, 8);
        EXPECT_FALSE(screen->priceTipLabel);
    }
}

TEST_F(SceneGameTools, ShuffleNoticeIsReplacedNotStacked) {
    // Pays for two shuffles: 6 - 3 - 3 = 0.
    startWith(kCrowdedRows, 6);
    ASSERT_TRUE(press("btnDice"));
    const engine::LabelPtr first = screen->diceTipLabel;
    // Long enough for the board to accept touches again; the dice would be ignored before that.
    advance(1.0);
    ASSERT_TRUE(board().canTouch);
    ASSERT_TRUE(press("btnDice"));
    EXPECT_EQ(stars(), 0);
    EXPECT_NE(screen->diceTipLabel, first);
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(noticesShowing(kDiceNotice), 1);
}

TEST_F(SceneGameTools, ShuffleNoticeGrowsHoldsFadesAndGoesWithTheNextTouch) {
    startWith(kCrowdedRows, 3);
    ASSERT_TRUE(press("btnDice"));
    const engine::LabelPtr notice = screen->diceTipLabel;
    // The notice starts at a tenth of its size and is full size 0.25 s later. After 3.75 s in all
    // it has faded out.
    EXPECT_FLOAT_EQ(notice->getScale(), 0.1f);
    const engine::Size visible = screen->visibleSize;
    EXPECT_FLOAT_EQ(notice->getPositionX(), visible.width / 2);
    EXPECT_FLOAT_EQ(notice->getPositionY(), visible.height * 0.8f);
    EXPECT_FLOAT_EQ(notice->getFontSize(), 30.f);
    advance(0.25);
    EXPECT_FLOAT_EQ(notice->getScale(), 1.f);
    EXPECT_EQ(notice->getOpacity(), 255);
    advance(3.5);
    EXPECT_EQ(notice->getOpacity(), 0);
    EXPECT_EQ(notice->getParent(), screen.get()) << "the faded notice stays until removed";

    tapCell(8, 8);
    EXPECT_FALSE(screen->diceTipLabel);
    EXPECT_EQ(notice->getParent(), nullptr);
}

TEST_F(SceneGameTools, HammerWithOneStarArmsAndATapOffTheTilesKeepsItArmed) {
    // One star is the least that arms the hammer. Arming checks for the star but doesn't take it;
    // the charge comes with the hit.
    startWith(kPlayRows, 1);
    ASSERT_TRUE(press("btnHammer"));
    EXPECT_TRUE(screen->isHammerMode);
    EXPECT_EQ(stars(), 1) << "arming is free";
    ASSERT_TRUE(screen->hammerTipLabel);
    EXPECT_EQ(screen->hammerTipLabel->getString(), kHammerNotice);
    ASSERT_TRUE(screen->hammerMahjong);
    EXPECT_TRUE(board().animController->hammerNode);
    EXPECT_GT(screen->btnHammer->getNumberOfRunningActions(), 0u) << "the button pulses";

    // There is no tile on this cell, so the tap costs nothing and the hammer and its notice stay.
    tapCell(6, 3);
    EXPECT_TRUE(screen->isHammerMode);
    EXPECT_EQ(stars(), 1);
    EXPECT_EQ(noticesShowing(kHammerNotice), 1);
}

TEST_F(SceneGameTools, HammerTapOnATileClearsItAndChargesOneStar) {
    startWith(kPlayRows, 1);
    ASSERT_TRUE(press("btnHammer"));
    // Read after arming, so any difference comes from the hit itself.
    const std::string before = storedBoard();
    tapCell(2, 8);

    EXPECT_FALSE(screen->isHammerMode);
    EXPECT_EQ(stars(), 0);
    EXPECT_EQ(screen->starLabel->getString(), "0");
    // The scoring rule for a group of one: 5 * 1 * 1 = 5.
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), 5) << "a single tile scores 5";
    const std::string after = storedBoard();
    // Exactly one more empty cell: the hammer takes the tapped tile and no neighbours.
    EXPECT_EQ(std::count(after.begin(), after.end(), '9'),
              std::count(before.begin(), before.end(), '9') + 1);
    EXPECT_FALSE(screen->hammerTipLabel);
    EXPECT_EQ(noticesShowing(kHammerNotice), 0);
    EXPECT_FALSE(board().animController->hammerNode);
    EXPECT_EQ(screen->btnHammer->getNumberOfRunningActions(), 0u);
    // The pulse changes the button's scale, so stopping it partway must also put the scale back to
    // 1.
    EXPECT_FLOAT_EQ(screen->btnHammer->getScale(), 1.f);
}

TEST_F(SceneGameTools, HammerPressedTwiceDisarmsFreeAndTheHintRunsAgain) {
    startWith(kPlayRows, 1);
    // Taken before arming, so that both phases of the test watch the same tiles.
    const MahjongList hint = board().clearableMahjongs;
    ASSERT_GE(hint.size(), 2u);
    // A running action on the group's first tile is taken as the sign that the hint is showing.
    auto pulsing = [&] { return hint[0]->sprite->getNumberOfRunningActions() > 0; };

    ASSERT_TRUE(press("btnHammer"));
    // Longer than the 5.1 s after which the hint is seen at the end of this test, so its absence
    // here is due to the armed hammer.
    advance(6.0);
    EXPECT_FALSE(pulsing()) << "no hint while the hammer is armed";

    ASSERT_TRUE(press("btnHammer"));
    EXPECT_FALSE(screen->isHammerMode);
    EXPECT_EQ(stars(), 1);
    EXPECT_EQ(clicks(), 2);
    EXPECT_FALSE(screen->hammerTipLabel);
    EXPECT_FALSE(board().animController->hammerNode);
    // hammerMahjong still points to the tile the hammer had marked, which lets the test check that
    // the frame was taken off it.
    EXPECT_TRUE(screen->hammerMahjong->sprite->getChildren().empty()) << "its frame is gone";
    // Disarming must set the hint going again without any move being made.
    advance(5.1);
    EXPECT_TRUE(pulsing());
}

TEST_F(SceneGameTools, DiceIsIgnoredWithoutAClickWhileTheHammerIsArmed) {
    // Four stars would pay for the dice, so only the armed hammer can be the reason for the
    // refusal.
    startWith(kPlayRows, 4);
    ASSERT_TRUE(press("btnHammer"));
    ASSERT_TRUE(screen->isHammerMode);
    const std::string before = storedBoard();

    // The press itself succeeds; it is the button's handler that does nothing, not even click.
    ASSERT_TRUE(press("btnDice"));
    EXPECT_EQ(clicks(), 1) << "only the hammer's click";
    EXPECT_EQ(stars(), 4);
    EXPECT_EQ(storedBoard(), before);
    EXPECT_FALSE(screen->diceTipLabel);
}

TEST_F(SceneGameTools, ToolButtonsAreIgnoredWhileTheBoardIsBusy) {
    startWith(kPlayRows, 5);
    // The first tap selects the group and the second clears it, which leaves the board busy.
    tapCell(0, 4);
    tapCell(0, 4);
    ASSERT_FALSE(board().canTouch);

    // The handlers are called directly, so it is their own check of the board that is tested,
    // whatever happens to touches meanwhile. Five stars would pay for either tool.
    screen->btnDiceCall();
    screen->btnHammerCall();
    // Still zero after two tile taps as well, so clicks() doesn't count those.
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(stars(), 5);
    EXPECT_FALSE(screen->isHammerMode);
}

// The notices in every language: text and font.
TEST_F(SceneGameTools, NoticesFollowTheLanguage) {
    struct Case {
        int language;
        const char* dice;
        const char* hammer;
        const char* font;
    };
    // Language 7 doesn't exist and must fall back to the text and font of language 0. Language 2
    // has a font of its own.
    const Case cases[] = {
        {0, kDiceNotice, kHammerNotice, "FZJZJT.ttf"},
        {1, "使用重排道具，消耗了3个星星", "使用锤子将消耗1个星星", "FZJZJT.ttf"},
        {2, "使用重排道具，消耗了3個星星", "使用錘子將消耗1個星星", "FZJZFW.ttf"},
        {7, kDiceNotice, kHammerNotice, "FZJZJT.ttf"},
    };
    // Enough for every round: each pays 3 for the dice, while the hammer is armed and disarmed for
    // free, so four rounds cost 12.
    startWith(kCrowdedRows, 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language);
        // Changed while the screen is open: a notice must follow the language in force when its
        // button is pressed.
        engine::Store::shared().setInt(keys::LANGUAGE_INT, c.language);
        advance(1.0);
        ASSERT_TRUE(press("btnDice"));
        ASSERT_TRUE(screen->diceTipLabel);
        EXPECT_EQ(screen->diceTipLabel->getString(), c.dice);
        EXPECT_EQ(screen->diceTipLabel->getFont(), c.font);
        advance(0.5);  // the shuffle's touch shield is down again
        ASSERT_TRUE(press("btnHammer"));
        ASSERT_TRUE(screen->hammerTipLabel);
        EXPECT_EQ(screen->hammerTipLabel->getString(), c.hammer);
        EXPECT_EQ(screen->hammerTipLabel->getFont(), c.font);
        // Disarms the hammer, since the dice would be ignored in the next round if it stayed
        // armed.
        ASSERT_TRUE(press("btnHammer"));
        EXPECT_FALSE(screen->isHammerMode);
    }
}

TEST_F(SceneGameTools, PriceNoticesFollowTheLanguage) {
    const struct {
        int language;
        const char* dice;
        const char* hammer;
        const char* font;
    } cases[] = {
        {0, "Not enough stars: DICE costs 3", "Not enough stars: HAMMER costs 1", "FZJZJT.ttf"},
        {1, "星星不足：重排道具需要3个星星", "星星不足：锤子需要1个星星", "FZJZJT.ttf"},
        {2, "星星不足：重排道具需要3個星星", "星星不足：錘子需要1個星星", "FZJZFW.ttf"},
    };
    // With no stars both tools refuse at once, so the board never becomes busy and no time has to
    // pass between presses.
    startWith(kCrowdedRows, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language);
        engine::Store::shared().setInt(keys::LANGUAGE_INT, c.language);
        ASSERT_TRUE(press("btnDice"));
        ASSERT_TRUE(screen->priceTipLabel);
        EXPECT_EQ(screen->priceTipLabel->getString(), c.dice);
        EXPECT_EQ(screen->priceTipLabel->getFont(), c.font);
        // The hammer's price takes the place of the dice's in the same label, so the text must be
        // read again after this press.
        ASSERT_TRUE(press("btnHammer"));
        ASSERT_TRUE(screen->priceTipLabel);
        EXPECT_EQ(screen->priceTipLabel->getString(), c.hammer);
        EXPECT_EQ(screen->priceTipLabel->getFont(), c.font);
    }
}

}  // namespace
}  // namespace scenegame_test
