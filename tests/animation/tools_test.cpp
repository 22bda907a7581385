// Tool animations: the shuffle with its touch shield and the hammer's pulse and demonstration.
#include "animation_test_helpers.h"
#include "engine/core/Button.h"

using namespace anim_test;

namespace {

// Checks the shuffle and the hammer on a board built before each test. The shuffle shrinks the old
// pictures and then grows the new ones, with the shield up for the first half only. The hammer has
// two separate parts: a pulse on its button, and a demonstration that keeps one node on the
// controller and a frame on the tile's picture until it is stopped. hammerNode is null while no
// demonstration runs.
class ToolsTest : public AnimationFixture {
protected:
    void SetUp() override {
        AnimationFixture::SetUp();
        build();
    }
};

TEST_F(ToolsTest, ShuffleShrinksOldPicturesGrowsNewOnesAndDropsTheShieldAtTheSwap) {
    std::vector<engine::SpritePtr> oldPictures;
    MahjongList tiles;
    for (int col = 0; col < 4; ++col) {
        // The old picture stays attached to the board, so its removal at the swap is the
        // controller's doing. The new one has to wait at scale 0.
        oldPictures.push_back(grid[0][col]->sprite);
        grid[0][col]->sprite->setVisible(true);
        grid[0][col] = makeRecord(0, col, true, true, 3);
        grid[0][col]->sprite->setScale(0.f);
        tiles.push_back(grid[0][col]);
    }
    const double t0 = now();
    ctrl->animToolDice(oldPictures, tiles);
    EXPECT_TRUE(ctrl->touchShield->isVisible());
    advanceTo(0.2 - kFrame, t0);
    EXPECT_TRUE(ctrl->touchShield->isVisible());
    for (const auto& p : oldPictures) EXPECT_GT(p->getScale(), 0.f);
    for (const auto& t : tiles) EXPECT_FLOAT_EQ(t->sprite->getScale(), 0.f);
    advanceTo(0.2, t0);
    EXPECT_FALSE(ctrl->touchShield->isVisible());
    for (const auto& p : oldPictures) EXPECT_EQ(p->getParent(), nullptr);
    advanceTo(0.3, t0);
    // Growth runs from 0.2 s to 0.4 s, so at 0.3 s the scale is 0.1 / 0.2 = 0.5.
    for (const auto& t : tiles) EXPECT_NEAR(t->sprite->getScale(), 0.5f, 0.02f);
    advanceTo(0.4, t0);
    for (const auto& t : tiles) EXPECT_FLOAT_EQ(t->sprite->getScale(), 1.f);
}

TEST_F(ToolsTest, HammerButtonPulsesUntilStoppedAndThenRestsAtScaleOne) {
    auto button = engine::Button::create("tile.png");
    layer->addChild(button);
    const double t0 = now();
    ctrl->animHammer(button);
    advanceTo(1.0, t0);
    EXPECT_NEAR(button->getScale(), 1.5f, 1e-4);
    advanceTo(2.0, t0);
    EXPECT_NEAR(button->getScale(), 1.f, 1e-4);
    // A pulse takes 2 s, so 3.5 s is 1.5 s into the second one, on the way down. A scale above 1.1
    // proves that the stop has something to reset.
    advanceTo(3.5, t0);
    EXPECT_GT(button->getScale(), 1.1f);
    ctrl->animHammerStop(button);
    EXPECT_FLOAT_EQ(button->getScale(), 1.f);
    advance(1.0);
    EXPECT_FLOAT_EQ(button->getScale(), 1.f);
}

TEST_F(ToolsTest, HammerDemonstrationLoopsOverTheTileUntilStopped) {
    engine::SpritePtr picture = grid[3][4]->sprite;
    ctrl->animHammerAct(picture);
    ASSERT_NE(ctrl->hammerNode, nullptr);
    engine::NodePtr hammer = ctrl->hammerNode;
    EXPECT_EQ(hammer->getParent(), ctrl.get());
    EXPECT_EQ(hammer->getPosition(), picture->getPosition());
    ASSERT_EQ(picture->getChildren().size(), 1u);
    auto frame = std::static_pointer_cast<engine::Sprite>(picture->getChildren()[0]);
    EXPECT_EQ(frame->getFile(), "SceneGame/MJ_line.png");
    EXPECT_EQ(frame->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(frame->getPosition(), engine::Vec2(-2, 0));
    advance(3.0);  // several passes of the looping timeline
    EXPECT_EQ(hammer->getParent(), ctrl.get());
    // Still one action after several passes: the loop must not stack a new one each time.
    EXPECT_EQ(hammer->getNumberOfRunningActions(), 1u);

    ctrl->animHammerActStop(picture);
    EXPECT_EQ(hammer->getParent(), nullptr);
    EXPECT_EQ(ctrl->hammerNode, nullptr);
    EXPECT_TRUE(picture->getChildren().empty());
}

TEST_F(ToolsTest, ASecondDemonstrationReplacesOneThatWasNeverStopped) {
    ctrl->animHammerAct(grid[3][4]->sprite);
    engine::NodePtr first = ctrl->hammerNode;
    ctrl->animHammerAct(grid[6][1]->sprite);
    EXPECT_EQ(first->getParent(), nullptr);
    ASSERT_NE(ctrl->hammerNode, nullptr);
    EXPECT_EQ(ctrl->hammerNode->getPosition(), grid[6][1]->sprite->getPosition());
    ASSERT_EQ(ctrl->getChildren().size(), 2u);  // the shield and the one hammer node
    EXPECT_EQ(ctrl->getChildren()[1], ctrl->hammerNode);
}

TEST_F(ToolsTest, HammerStopWithoutDemonstrationLeavesThePictureAlone) {
    // A pair, because a lone tile gets no frame. The demonstration uses the same image for its own
    // frame, so a stop that removed it regardless would strip the selection's outline.
    MahjongList pair = {grid[0][0], grid[0][1]};
    ctrl->animFrame(pair);
    ctrl->animHammerActStop(grid[0][0]->sprite);
    EXPECT_EQ(grid[0][0]->sprite->getChildren().size(), 1u);
    EXPECT_EQ(ctrl->hammerNode, nullptr);
}

}  // namespace
