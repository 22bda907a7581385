// Every text of the front-end screens as a player sees it at the design size, in each language:
// inside the picture it sits on, readable against what is drawn behind it, and in the script of
// its language.
#include <string>
#include <vector>

#include "chinese_scripts_helpers.h"
#include "engine/core/Store.h"
#include "frontend_helpers.h"
#include "legibility_helpers.h"
#include "platform/DesktopHost.h"
#include "platform/GameKeys.h"
#include "platform/HostBridge.h"
#include "platform/VideoReward.h"
#include "platform/VideoStandIn.h"
#include "screens/LayerDailyBonus.h"
#include "screens/SceneMain.h"

namespace {

using namespace frontend_test;

engine::Store& store() { return engine::Store::shared(); }

constexpr int kRegions[] = {0, 1, 2};

class FrontendTextsTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        engine::Director::shared().setFrameSize(750.f, 1334.f);  // one pixel a design unit
    }
    // A menu in the language of the region, with the largest numbers it shows.
    void openMenu(int region, bool network = false) {
        engine::Director::shared().reset();
        freshStore();
        store().setInt(keys::MAX_SCORE, 1'000'000'000);
        store().setInt(keys::STAR_NUM, 99'999);
        store().setBool(keys::CAN_CONTINUE, true);
        store().setString(keys::MAHJONG, std::string(100, '1'));
        useHost(region, network);
        runScene(SceneMain::createScene());
    }
    // What is wrong with the texts shown now, each line naming the screen, and the texts seen.
    void look(int region, const std::string& screen) {
        const auto reading = legibility::read(engine::Director::shared().getRunningScene());
        for (const auto& problem : reading.problems) problems.push_back(screen + ": " + problem);
        for (const auto& text : reading.texts) seen.push_back({region, screen, text});
    }
    // Every screen of the menu side with a text on it.
    void visitEveryScreen(int region) {
        const auto look = [&](const std::string& screen) {
            this->look(region, "region " + std::to_string(region) + " " + screen);
        };
        openMenu(region);
        look("menu");
        press("btnStart");
        step(0.2);
        look("new game asks");

        openMenu(region);
        press("btnVideo");
        VideoReward::deliver();
        step(0.2);
        look("video reward");

        openMenu(region);
        DesktopHost::Settings settings;
        settings.region = region;
        HostBridge::setHost(
            std::make_shared<DesktopHost>(settings));  // not scripted: a stand-in shows
        ASSERT_NE(VideoStandIn::showOverRunningScene(), nullptr);
        step(0.2);
        look("video stand-in");

        openMenu(region, true);
        ASSERT_TRUE(http->answer(timeBody(1773144000)));
        step(0.2);
        look("daily bonus");
        press("btnGet");
        step(LayerDailyBonus::EARNED_COUNT_SECONDS + 0.1);
        look("daily bonus claimed");

        openMenu(region);
        press("btnSet");
        step(0.5);
        look("settings");
        press("btnDouble2");
        step(0.2);
        look("settings, single tap");
        press("btnDouble1");
        step(0.2);
        look("settings, double tap");
        press("btnTip");
        step(0.2);
        look("instructions");
    }

    struct Seen {
        int region;
        std::string screen, text;
    };
    std::vector<std::string> problems;
    std::vector<Seen> seen;
};

TEST_F(FrontendTextsTest, EveryTextFitsItsPanelReadsWellAndIsInTheScriptOfItsLanguage) {
    for (int region : kRegions) visitEveryScreen(region);
    EXPECT_EQ(problems, std::vector<std::string>{});

    size_t traditional = 0;
    for (const auto& s : seen) {
        if (s.region == 2) {
            EXPECT_EQ(chinese_scripts::simplifiedOnly(s.text), "") << s.screen << ": " << s.text;
            for (const auto& c : chinese_scripts::characters(s.text))
                traditional += chinese_scripts::isHan(c);
        }
        if (s.region == 1) {
            EXPECT_EQ(chinese_scripts::traditionalForms(s.text), "") << s.screen << ": " << s.text;
        }
    }
    // The checks looked at every screen's texts.
    EXPECT_GT(seen.size(), 120u);
    EXPECT_GT(traditional, 200u);
}

}  // namespace
