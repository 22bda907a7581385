// The game screen opened from the main menu on a stored board without a move: the screen shows
// the new deal that the store holds, by continue as by new game, and the tools play on it.
#include <cmath>
#include <string>

#include "board/MahjongManager.h"
#include "engine/core/Sprite.h"
#include "engine/core/Store.h"
#include "frontend_helpers.h"
#include "platform/GameKeys.h"
#include "screens/SceneGame.h"
#include "screens/SceneMain.h"

namespace {

using namespace frontend_test;

engine::Store& store() { return engine::Store::shared(); }

// A full board in which no two neighbours are equal.
std::string boardWithoutMove() {
    std::string text(100, '0');
    for (int cell = 0; cell < 100; ++cell) text[cell] = static_cast<char>('1' + (cell / 10 + 2 * (cell % 10)) % 4);
    return text;
}

// The board as its visible tile pictures show it: '9' where no picture sits on a cell.
std::string shownBoard(const MahjongManager& board) {
    std::string shown(100, '9');
    for (const auto& child : board.getChildren()) {
        auto* picture = dynamic_cast<engine::Sprite*>(child.get());
        if (!picture || !picture->isVisible() || picture->getFile().rfind("SceneGame/mj", 0) != 0) continue;
        const float col = (picture->getPositionX() - board.originX) / board.mahjongWidth;
        const float row = (picture->getPositionY() - board.originY) / board.mahjongHeight;
        const int c = static_cast<int>(std::lround(col)), r = static_cast<int>(std::lround(row));
        if (r < 0 || r > 9 || c < 0 || c > 9 || std::abs(col - c) > 0.01f || std::abs(row - r) > 0.01f) return "misplaced";
        shown[r * 10 + c] = picture->getFile()[12];
    }
    return shown;
}

class SceneGameResume : public FrontendTest {
protected:
    // Opens the menu, presses the button, and returns the game screen once it has come in.
    std::shared_ptr<SceneGame> openGameWith(const std::string& button) {
        runScene(SceneMain::createScene());
        press(button);
        step(1.0);
        return find<SceneGame>();
    }
};

TEST_F(SceneGameResume, StoredBoardWithoutMoveShowsTheNewDealOnContinue) {
    store().setBool(keys::CAN_CONTINUE, true);
    store().setInt(keys::CURRENT_STAGE, 3);
    store().setInt(keys::CURRENT_SCORE, 4000);
    store().setInt(keys::STAR_NUM, 4);
    store().setString(keys::MAHJONG, boardWithoutMove());
    store().flush();

    const auto game = openGameWith("btnContinueEN");
    ASSERT_NE(game, nullptr);
    const MahjongManager& board = *game->mahjongManager;
    const std::string stored = store().getString(keys::MAHJONG, "");
    ASSERT_NE(stored, boardWithoutMove());
    EXPECT_EQ(stored.find_first_not_of("01234"), std::string::npos) << "a full new deal";
    EXPECT_EQ(shownBoard(board), stored) << "the screen shows the board the store holds";
    EXPECT_EQ(diskInt(keys::CURRENT_STAGE, -1), 3);
    EXPECT_TRUE(board.canTouch);

    // The tools play on that board: the dice shuffles the shown tiles and the stage goes on.
    press("btnDice");
    step(1.0);
    EXPECT_EQ(store().getInt(keys::STAR_NUM, -1), 1);
    EXPECT_EQ(shownBoard(board), store().getString(keys::MAHJONG, ""));
    EXPECT_EQ(store().getInt(keys::CURRENT_STAGE, -1), 3);
    EXPECT_TRUE(store().getBool(keys::CAN_CONTINUE, false));
}

TEST_F(SceneGameResume, NewGameShowsTheDealItStored) {
    store().setString(keys::MAHJONG, boardWithoutMove());
    store().flush();
    const auto game = openGameWith("btnStart");
    ASSERT_NE(game, nullptr);
    step(4.0);  // the stage opening drops every tile into its cell
    const std::string stored = store().getString(keys::MAHJONG, "");
    EXPECT_NE(stored, boardWithoutMove());
    EXPECT_EQ(shownBoard(*game->mahjongManager), stored);
    EXPECT_EQ(diskInt(keys::CURRENT_STAGE, -1), 1);
}

}  // namespace
