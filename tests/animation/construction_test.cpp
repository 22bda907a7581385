// The controller as built: its font per language, its empty references, its depth over the tiles
// and the touch shield that covers the visible screen and swallows touches while it shows.
#include "animation_test_helpers.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Store.h"
#include "engine/core/Touch.h"
#include "platform/GameKeys.h"

using namespace anim_test;

namespace {

class ConstructionTest : public AnimationFixture {};

TEST_F(ConstructionTest, ReadsTheLanguageOnceAndStartsWithNothingShown) {
    // A stored code other than 0, 1 or 2 is read as English.
    struct Case { int stored; int language; std::string font; };
    const Case cases[] = {{0, 0, "FZJZJT.ttf"}, {1, 1, "FZJZJT.ttf"}, {2, 2, "FZJZFW.ttf"}, {7, 0, "FZJZJT.ttf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.stored));
        SetUp();
        build(c.stored);
        EXPECT_EQ(ctrl->language, c.language);
        EXPECT_EQ(ctrl->fontName, c.font);
        EXPECT_EQ(ctrl->visibleSize, engine::Director::shared().getVisibleSize());
        EXPECT_EQ(ctrl->getLocalZOrder(), 1);
        EXPECT_FALSE(ctrl->isPassShown);
        EXPECT_EQ(ctrl->hammerNode, nullptr);
        EXPECT_EQ(ctrl->clearLabel, nullptr);
        EXPECT_EQ(ctrl->passSprite, nullptr);
        EXPECT_EQ(ctrl->bonusLabel, nullptr);
        EXPECT_EQ(ctrl->remainLabel, nullptr);
        EXPECT_TRUE(ctrl->hintMahjongs.empty());
        // The only child is the hidden shield.
        ASSERT_EQ(ctrl->getChildren().size(), 1u);
        EXPECT_EQ(ctrl->getChildren()[0], ctrl->touchShield);
        // A language stored later does not change a controller already built.
        engine::Store::shared().setInt(keys::LANGUAGE_INT, c.language == 2 ? 0 : 2);
        ctrl->animLabelClear(2);
        EXPECT_EQ(ctrl->clearLabel->getFont(), c.font);
        TearDown();
    }
}

TEST_F(ConstructionTest, ShieldIsAHiddenScreenSizedButtonOfTheTransparentPicture) {
    build();
    const engine::ButtonPtr& shield = ctrl->touchShield;
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->normalFile(), "space.png");
    EXPECT_EQ(shield->pressedFile(), "");
    EXPECT_EQ(shield->disabledFile(), "");
    EXPECT_FALSE(shield->isVisible());
    EXPECT_FLOAT_EQ(shield->getScaleX(), height());
    EXPECT_FLOAT_EQ(shield->getScaleY(), height());
    EXPECT_EQ(shield->getPosition(), engine::Vec2(width() / 2, height() / 2));
}

TEST_F(ConstructionTest, ShownShieldSwallowsEveryTouchOfTheVisibleScreen) {
    build();
    // The game screen's own touch handling and a layout button beneath the board.
    int boardTouches = 0;
    auto listener = std::make_shared<engine::TouchListener>();
    listener->onBegan = [&boardTouches](const engine::Touch&) { return ++boardTouches > 0; };
    layer->setTouchListener(listener);
    auto button = engine::Button::create("btn.png");
    button->setContentSize({width(), height()});
    button->setAnchorPoint({0.f, 0.f});
    int clicks = 0;
    button->addClickEventListener([&clicks] { ++clicks; });
    layer->addChild(button, -1);

    engine::Director& director = engine::Director::shared();
    const float w = width(), h = height();
    const engine::Vec2 points[] = {{1.f, 1.f}, {w / 2, h / 2}, {w - 1.f, h - 1.f}, {1.f, h - 1.f}, {w - 1.f, 1.f}};
    auto tapEverywhere = [&] {
        for (size_t k = 0; k < std::size(points); ++k) {
            director.touchBegan(static_cast<int>(k), points[k]);
            director.touchEnded(static_cast<int>(k), points[k]);
        }
    };

    ctrl->touchShield->setVisible(true);
    tapEverywhere();
    EXPECT_EQ(boardTouches, 0);
    EXPECT_EQ(clicks, 0);

    ctrl->touchShield->setVisible(false);
    boardTouches = clicks = 0;
    tapEverywhere();
    EXPECT_EQ(boardTouches, static_cast<int>(std::size(points)));
    EXPECT_EQ(clicks, static_cast<int>(std::size(points)));
}

}  // namespace
