// Every screen at every aspect from 1 : 3 to 3 : 1: each visible tile, button and label lies inside
// the frame, and the backdrops reach its edges, by the bounds the scene dump gives in frame pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_run_helpers.h"

namespace {

constexpr long long kNoon = 1766577600;  // 2025-12-24 12:00 UTC

struct Screen {
    const char* dump;
    const char* shows;  // a node (or picture) shown in it, so the dump is of the screen meant
};
// Every screen and panel, in the order the script reaches them.
const Screen kScreens[] = {
    {"splash", "loading.png"}, {"daily", "btnGet"},         {"video", "bgBar"},
    {"quit", "layerQuitSure"}, {"newgame", "layerNewSure"}, {"pause", "btnHome"},
    {"tip", "bg_instruction"}, {"board", "keyFocus"},       {"continue", "layerContinue"},
    {"exit", "layerExit"},
};

std::string script(const std::string& dir) {
    auto dump = [&](const char* name) { return "dump " + dir + "/" + name + ".json\n"; };
    return "wait 0.3\n" + dump("splash") + "wait 2\n" + dump("daily") +
           "press btnGet\nwait 2\npress btnVideo\nreward\n" + dump("video") +
           "press btnOk\nkey Escape\n" + dump("quit") + "key Escape\npress btnStart\n" +
           dump("newgame") + "press btnClose\npress btnSet\nwait 1\n" + dump("pause") +
           "press btnTip\n" + dump("tip") + "press btnOk\npress btnClose\nwait 1\n" +
           "press btnContinueEN\nwait 1\nkey Up\n" + dump("board") +
           "key space\nkey space\nwait 8\n" + dump("continue") + "press btnClose\n" + dump("exit");
}

// Visible tiles, buttons and labels of a dump outside the frame, as messages; `checked` counts
// them.
void outside(const nlohmann::json& node, bool shown, float w, float h, int& checked,
             std::vector<std::string>& out) {
    shown = shown && node.value("visible", false);
    const std::string kind = node.value("kind", "");
    const std::string picture = node.value("picture", "");
    if (shown && (kind == "button" || kind == "label" || picture.rfind("SceneGame/mj", 0) == 0)) {
        ++checked;
        const auto& b = node["bounds"];
        const float x = b[0], y = b[1], bw = b[2], bh = b[3];
        constexpr float kPixel = 0.5f;
        if (x < -kPixel || y < -kPixel || x + bw > w + kPixel || y + bh > h + kPixel)
            out.push_back(kind + " " + node.value("name", "") + node.value("text", "") + " " +
                          b.dump());
    }
    for (const auto& child : node["children"]) outside(child, shown, w, h, checked, out);
}

// The shown backdrops of a dump that leave part of the frame uncovered: the felt, the splash and
// the dimming shades cover it all; the table rail and its copies span its width.
void uncovered(const nlohmann::json& node, bool shown, float w, float h, float& railLeft,
               float& railRight, std::vector<std::string>& out) {
    shown = shown && node.value("visible", false);
    if (!shown) return;
    const std::string name = node.value("name", "");
    const auto& b = node["bounds"];
    const float x = b[0], y = b[1], bw = b[2], bh = b[3];
    constexpr float kPixel = 1.f;
    const bool backdrop =
        name == "bg" || name == "shade" || node.value("picture", "") == "loading.png";
    if (backdrop && (x > kPixel || y > kPixel || x + bw < w - kPixel || y + bh < h - kPixel))
        out.push_back(name + " " + b.dump());
    if (name == "tableRail" || name == "tableRailPart") {
        railLeft = std::min(railLeft, x);
        railRight = std::max(railRight, x + bw);
    }
    for (const auto& child : node["children"])
        uncovered(child, shown, w, h, railLeft, railRight, out);
}

TEST(AppView, EveryTileButtonAndLabelOfEveryScreenIsInsideTheFrameAtEveryAspect) {
    const struct {
        int w, h;
    } sizes[] = {{300, 900},  {400, 1000}, {1080, 2340}, {640, 960},
                 {750, 1334}, {1024, 768}, {1200, 600},  {1800, 600}};
    TimeService service(kNoon);
    for (const auto& size : sizes) {
        const std::string name = std::to_string(size.w) + "x" + std::to_string(size.h);
        SCOPED_TRACE(name);
        TempDir dir;
        writeStore(dir.path(),
                   {{"canContinue", true}, {"currentStage", 1}, {"mahjong", losingBoard()}});
        const GameRun run = runGame(dir.path(), script(dir.path()), {"--size", name},
                                    {"LANTILO_TIME_URL=" + service.url()});
        ASSERT_EQ(run.status, 0) << run.log;
        for (const Screen& screen : kScreens) {
            SCOPED_TRACE(screen.dump);
            const nlohmann::json dump = readJson(dir.path() + "/" + screen.dump + ".json");
            ASSERT_TRUE(dump.is_object());
            EXPECT_NE(shownNode(dump, screen.shows), nullptr);
            int checked = 0;
            std::vector<std::string> out;
            outside(dump, true, static_cast<float>(size.w), static_cast<float>(size.h), checked,
                    out);
            EXPECT_EQ(out, std::vector<std::string>{});
            if (std::string(screen.dump) != "splash") EXPECT_GT(checked, 0);
            if (std::string(screen.dump) == "board") EXPECT_GE(checked, 100) << "the tiles";
            float railLeft = 1e9f, railRight = -1e9f;
            std::vector<std::string> bare;
            uncovered(dump, true, static_cast<float>(size.w), static_cast<float>(size.h), railLeft,
                      railRight, bare);
            EXPECT_EQ(bare, std::vector<std::string>{}) << "backdrops reach the frame's edges";
            if (railRight > railLeft) {
                EXPECT_LE(railLeft, 0.5f);
                EXPECT_GE(railRight, size.w - 0.5f);
            }
        }
    }
}

}  // namespace
