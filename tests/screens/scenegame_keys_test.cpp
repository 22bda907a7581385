// Keys on the game screen: the board cursor, taps by key under the rules a touch obeys, D and H,
// the dialogs' focus and Escape, and the mouse taking over from the keys.
#include <cmath>

#include "board/MahjongManager.h"
#include "engine/core/Director.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"
#include "screens/FocusMark.h"
#include "tests/screens/frontend_helpers.h"
#include "tests/screens/scenegame_helpers.h"

namespace scenegame_test {
namespace {

using frontend_test::focusedButton;

// Columns 3, 2, 1 and 1 tiles high: column 0 is a group of three 1s, nothing else touches its like.
const std::vector<std::string> kStepRows = {
    "1999999999",
    "1399999999",
    "1342999999",
};

// Only the key is set; the character and the held-key flag keep their defaults, so this is a fresh
// press.
engine::KeyEvent key(engine::Key k) { return {k}; }
// Letters share one key code, and the character tells them apart, so D and H are sent as 'd' and
// 'h'.
engine::KeyEvent letter(char c) { return {engine::Key::Letter, c}; }

// Keys go in through the Director, and the cursor is read back from the mark drawn on the board,
// so these tests check what a player would see and not the screen's own record of the cursor.
class SceneGameKeys : public SceneGameFixture {
protected:
    // The rows must be in the store before startScreen, which opens the screen on the stored
    // board. With isNewStage the stage opening plays first and taps are refused until it ends.
    void startOn(const std::vector<std::string>& rows, bool isNewStage = false) {
        engine::Store::shared().setString(keys::MAHJONG, boardFromRows(rows));
        startScreen(isNewStage);
    }
    bool send(engine::KeyEvent k) { return engine::Director::shared().keyPressed(k); }
    // Sends the keys in order with no time passing between them. A braced list picks this overload
    // even with one key in it, because its elements need no conversion while a KeyEvent would have
    // to be built.
    void send(std::initializer_list<engine::Key> keys) {
        for (engine::Key k : keys) send(key(k));
    }
    // The cursor's mark on the board, or null.
    engine::NodePtr cursorMark() const {
        // Looks at the board's direct children only, by name.
        for (const auto& child : board().getChildren())
            if (child->getName() == FocusMark::NAME) return child;
        return nullptr;
    }
    // The cell the cursor's mark surrounds; (-1, -1) when it is not shown.
    std::pair<int, int> cursorCell() const {
        auto mark = cursorMark();
        // A missing mark and a hidden one count as the same thing: no cursor on show.
        if (!mark || !mark->isVisible()) return {-1, -1};
        const engine::Vec2 p = mark->getPosition();
        const MahjongManager& b = board();
        // A mark half a tile left of originX gives column 0, and one half a tile right of it gives
        // (w/2 + w/2) / w = column 1. Rounding absorbs offsets of less than half a tile. The row
        // works the same way from originY.
        const int col =
            static_cast<int>(std::lround((p.x - b.originX + b.mahjongWidth / 2) / b.mahjongWidth));
        const int row = static_cast<int>(
            std::lround((p.y - b.originY + b.mahjongHeight / 2) / b.mahjongHeight));
        // Row first, then column, with row 0 at the bottom.
        return {row, col};
    }
    using Cell = std::pair<int, int>;
};

TEST_F(SceneGameKeys, TheCursorStartsBottomLeftAndMovesOverTheTiles) {
    startOn(kStepRows);
    EXPECT_EQ(cursorCell(), Cell(-1, -1)) << "nothing shows before a key";
    send({engine::Key::Right});
    EXPECT_EQ(cursorCell(), Cell(0, 0)) << "the first key only shows the cursor";
    struct Step {
        engine::Key key;
        Cell to;
    };
    // Each step starts where the one before it ended, so the order matters. From (2, 0) Right
    // lands on (1, 1) because column 1 is only two tiles high, and the next Right drops to (0, 2)
    // because column 2 has a single tile.
    const Step steps[] = {
        {engine::Key::Up, {1, 0}},    {engine::Key::Up, {2, 0}},
        {engine::Key::Up, {2, 0}},     // the column's top tile
        {engine::Key::Right, {1, 1}},  // the nearest tile of the next column
        {engine::Key::Right, {0, 2}}, {engine::Key::Right, {0, 3}},
        {engine::Key::Right, {0, 3}},  // no tile further right
        {engine::Key::Left, {0, 2}},  {engine::Key::Down, {0, 2}},
        {engine::Key::Left, {0, 1}},  {engine::Key::Left, {0, 0}},
        {engine::Key::Left, {0, 0}},
    };
    for (const Step& s : steps) {
        send(key(s.key));
        EXPECT_EQ(cursorCell(), s.to);
    }
}

TEST_F(SceneGameKeys, SpaceAndEnterTapTheTileUnderTheTapRulesAndMayNotTapDuringTheOpening) {
    // With this setting a group needs a selecting tap and a confirming one, which lets the checks
    // below tell the two apart.
    engine::Store::shared().setBool(keys::IS_DOUBLE_CLICK, true);
    startOn(kStepRows, true);
    // Space and Enter would be the selecting and the confirming tap, so the score would already be
    // 45 if the shield let them through.
    send({engine::Key::Up, engine::Key::Up, engine::Key::Space, engine::Key::Enter});
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), 0) << "the opening's shield takes the taps";
    advance(3.0);
    ASSERT_TRUE(board().canTouch);

    send({engine::Key::Space});
    EXPECT_EQ(screen->clickCount, 1) << "a first tap selects the group";
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), 0);
    // The last field marks a repeat from a held key. Taken as a tap, it would confirm the
    // selection made by Space.
    send(engine::KeyEvent{engine::Key::Space, 0, true});
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), 0) << "a held key taps once";
    send({engine::Key::Enter});
    // Five points times the square of the group's size: 5 * 3 * 3 = 45.
    EXPECT_EQ(storedInt(keys::CURRENT_SCORE, 0), 45) << "the confirming tap clears the three";
    // No time has passed since the clearing tap, so the tiles are still moving.
    send({engine::Key::Space});
    EXPECT_EQ(screen->clickCount, 0) << "refused while the board moves, as a touch is";

    advance(2.0);
    // The cursor stood on the column's top tile, which is gone: it takes the nearest tile.
    send({engine::Key::Up});
    EXPECT_EQ(cursorCell(), Cell(1, 0));
}

TEST_F(SceneGameKeys, DAndHPressTheToolsAsAFingerWould) {
    // Exactly enough for both tools: 4 - 3 for the dice leaves 1, which the hammer takes.
    engine::Store::shared().setInt(keys::STAR_NUM, 4);
    startOn(kPlayRows);
    send(letter('d'));
    EXPECT_EQ(storedInt(keys::STAR_NUM, 0), 1) << "the dice paid 3";
    advance(2.0);
    send(letter('h'));
    EXPECT_TRUE(screen->isHammerMode);
    // Counted after the shuffle and before the hit, so the difference is the hammer's alone.
    const int tiles = board().play.board().tileCount();
    // One Enter is enough, since an armed hammer strikes on the first tap.
    send({engine::Key::Down, engine::Key::Enter});
    EXPECT_EQ(storedInt(keys::STAR_NUM, 0), 0) << "the hammer hit the tile under the cursor";
    EXPECT_FALSE(screen->isHammerMode);
    EXPECT_EQ(board().play.board().tileCount(), tiles - 1);
}

TEST_F(SceneGameKeys, ATouchTakesTheCursorAwayAndTheNextKeyBringsItBack) {
    startOn(kStepRows);
    // The first Up only shows the cursor at (0, 0); the second moves it to (1, 0).
    send({engine::Key::Up, engine::Key::Up});
    ASSERT_EQ(cursorCell(), Cell(1, 0));
    // The tile there has no equal neighbour, so this touch leaves the cursor's own tile in place.
    tapCell(0, 3);
    EXPECT_EQ(cursorCell(), Cell(-1, -1));
    send({engine::Key::Left});
    EXPECT_EQ(cursorCell(), Cell(1, 0)) << "back where it was, not moved";
}

TEST_F(SceneGameKeys, DialogsTakeTheArrowsAndEscapeClosesTheTopOneOrPauses) {
    storeLastMoveOfStageTwo(0);
    startScreen(false);

    send(key(engine::Key::Escape));
    advance(0.5);
    EXPECT_EQ(engine::Director::shared().getRunningScene(), pauseScene) << "Escape pauses the game";
    // Back to the game scene, as the rest of the test needs the board.
    engine::Director::shared().popScene();
    advance(0.1);

    // Two taps on the same cell play the last move; the wait then covers the whole stage end, up
    // to the continue dialog.
    tapCell(3, 0);
    tapCell(3, 0);
    advance(8.0);
    ASSERT_TRUE(screen->layerContinue->isVisible()) << "the stage is lost";
    send({engine::Key::Down});
    EXPECT_EQ(focusedButton(), "btnRetryEN") << "the continue dialog's focus starts on retry";
    send({engine::Key::Right, engine::Key::Up});
    EXPECT_EQ(focusedButton(), "btnClose");
    send({engine::Key::Enter});
    ASSERT_TRUE(screen->layerExit->isVisible()) << "close asks whether to end the game";
    // The newly opened dialog has a focus of its own, which again starts with the first key.
    send({engine::Key::Up});
    EXPECT_EQ(focusedButton(), "btnOk") << "the exit dialog's focus starts on OK";

    send(key(engine::Key::Escape));
    EXPECT_FALSE(screen->layerExit->isVisible()) << "Escape closes the top dialog";
    EXPECT_TRUE(screen->layerContinue->isVisible());
    send(key(engine::Key::Escape));
    EXPECT_TRUE(screen->layerExit->isVisible()) << "and on the continue dialog it is its close";
    // With a dialog open, neither Escape led to the pause scene.
    EXPECT_EQ(engine::Director::shared().getRunningScene(),
              screen->getParent()->shared_from_this());
}

}  // namespace
}  // namespace scenegame_test
