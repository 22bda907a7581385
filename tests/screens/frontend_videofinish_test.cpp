// Video reward panel: the message per language and font, the star beside it, showing and OK.
#include "engine/core/Sprite.h"
#include "engine/core/Store.h"
#include "frontend_helpers.h"
#include "platform/GameKeys.h"
#include "screens/LayerVideoFinish.h"

namespace {

using namespace frontend_test;

using VideoFinishTest = FrontendTest;

// The store is filled before create() and the checks follow without a step, so the message, the
// font and the star must all be in place when create() returns.
TEST_F(VideoFinishTest, MessageAndStarFollowTheLanguage) {
    // With `stored` false the language key stays absent. That case and code 4, which lies outside
    // 0 to 2, must both give the English message.
    const struct {
        bool stored;
        int language;
        const char* text;
        const char* font;
    } cases[] = {
        {false, 0, "Successfully  got  6", "FZJZJT.ttf"},
        {true, 1, "恭喜获得6个", "FZJZJT.ttf"},
        {true, 2, "恭喜獲得6個", "FZJZFW.ttf"},
        {true, 4, "Successfully  got  6", "FZJZJT.ttf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "language " << c.language);
        freshStore();
        if (c.stored) engine::Store::shared().setInt(keys::LANGUAGE_INT, c.language);
        auto panel = LayerVideoFinish::create();
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(panel->fontName, c.font);
        auto bgBar = panel->rootNode->findChild("bgBar");
        ASSERT_NE(bgBar, nullptr);
        auto btnOk = bgBar->findChild("btnOk");
        ASSERT_NE(btnOk, nullptr);

        auto labels = labelsWithText(bgBar, c.text);
        ASSERT_EQ(labels.size(), 1u);
        const auto& label = labels.front();
        EXPECT_EQ(label->getParent(), bgBar.get());
        EXPECT_EQ(label->getFont(), c.font);
        EXPECT_EQ(label->getFontSize(), 50.f);
        EXPECT_EQ(label->getTextColor(), (engine::Color4B{97, 53, 21, 255}));
        EXPECT_EQ(label->getPosition(), btnOk->getPosition() + engine::Vec2(0.f, 150.f));
        // The star's place is derived from this width. A width of 0 would let the check on the
        // star pass with the star on top of the message.
        EXPECT_GT(label->getContentSize().width, 0.f);

        engine::SpritePtr star;
        // Without a matching file `star` stays null, and the assertion after the loop ends the
        // test before it is used.
        for (const auto& sprite : allIn<engine::Sprite>(bgBar))
            if (sprite->getFile() == "ScenePause/LayerStore/Public/star0.png") star = sprite;
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->getParent(), bgBar.get());
        EXPECT_FLOAT_EQ(star->getScale(), 0.8f);
        // The label's x is its centre, so half its width leads to its right edge and 50 units more
        // to the star. A message 300 wide puts the star 200 to the right of that centre.
        EXPECT_FLOAT_EQ(star->getPositionX(),
                        label->getPositionX() + label->getContentSize().width / 2 + 50.f);
        EXPECT_FLOAT_EQ(star->getPositionY(), label->getPositionY() + 5.f);
    }
}

TEST_F(VideoFinishTest, ShownOnRequestAndHiddenByOkWithoutClick) {
    auto panel = LayerVideoFinish::create();
    auto scene = engine::Scene::create();
    scene->addChild(panel);
    runScene(scene);
    panel->setVisibility(true);
    // The second request must leave the panel shown, so setVisibility sets a state and does not
    // toggle it.
    panel->setVisibility(true);
    EXPECT_TRUE(panel->isVisible());
    press("btnOk", panel);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(clicks(), 0);
}

}  // namespace
