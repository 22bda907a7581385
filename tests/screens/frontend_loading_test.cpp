// Splash screen: the centred picture, one second, then a half-second cross-fade to the main menu.
#include "engine/core/Sprite.h"
#include "frontend_helpers.h"
#include "screens/SceneLoading.h"
#include "screens/SceneMain.h"

namespace {

using namespace frontend_test;

using LoadingTest = FrontendTest;

TEST_F(LoadingTest, ShowsTheSplashForOneSecondThenFadesToTheMenu) {
    // Outlives the block below without owning the splash, so expired() at the end shows that
    // nothing holds it any more.
    std::weak_ptr<SceneLoading> loading;
    {
        auto layer = SceneLoading::create();
        loading = layer;
        auto pictures = allIn<engine::Sprite>(layer);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_EQ(pictures.front()->getFile(), "loading.png");
        const auto visible = engine::Director::shared().getVisibleSize();
        EXPECT_EQ(pictures.front()->getPosition(), engine::Vec2(visible.width / 2, visible.height / 2));
        runScene(layer->scene);
    }
    auto& director = engine::Director::shared();
    step(0.95);
    EXPECT_NE(find<SceneLoading>(), nullptr);
    EXPECT_FALSE(director.isInTransition());

    step(0.1);
    EXPECT_TRUE(director.isInTransition());
    EXPECT_EQ(director.transitionKind(), engine::Transition::Kind::CrossFade);
    EXPECT_NE(find<SceneMain>(), nullptr);

    step(0.5);
    EXPECT_FALSE(director.isInTransition());
    EXPECT_NE(find<SceneMain>(), nullptr);
    EXPECT_EQ(director.sceneStackDepth(), 1u);
    EXPECT_TRUE(loading.expired());
}

TEST_F(LoadingTest, ARepeatedEnterNotificationOpensOneMenu) {
    runScene(SceneLoading::createScene());
    engine::Director::shared().resendEnterFinished();
    step(0.5);
    engine::Director::shared().resendEnterFinished();
    step(2.5);
    EXPECT_EQ(engine::Director::shared().sceneStackDepth(), 1u);
    EXPECT_NE(find<SceneMain>(), nullptr);
    int menus = 0;
    // The stack depth would not reveal a second menu that replaced the first, so the menus built
    // are counted by their log line.
    for (const auto& line : logLines)
        if (line == "sceneMain init end") ++menus;
    EXPECT_EQ(menus, 1);
}

}  // namespace
