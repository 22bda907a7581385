// Live re-layout: screens, panels and dialogs resized while covered, while opening and while the
// board moves look, once the frame is 640 x 960 again, exactly as they do in a run that never
// resized.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Store.h"
#include "frontend_helpers.h"
#include "platform/GameKeys.h"
#include "screens/SceneGame.h"
#include "screens/SceneMain.h"

namespace {

using namespace frontend_test;

// Sizes a window may pass through: wider, narrower, a phone, a strip.
const engine::Size kDetour[] = {{1800.f, 600.f}, {400.f, 1000.f}, {1080.f, 2340.f}, {300.f, 900.f}};

// Each pixel test plays the same steps twice, once at a constant size and once with resizes, and
// compares the frames. Both runs begin with restart(), so they share the store, the random seed
// and the frame size, and a difference points to the resizing.
class RelayoutTest : public FrontendTest {
public:
    // Waits `seconds`; when `resizing`, the frame passes through other sizes meanwhile and is
    // 640 x 960 again at the end.
    void wait(double seconds, bool resizing) {
        // Four detour sizes and the final one make five parts, so wait(0.45, ...) takes five steps
        // of 0.09 seconds. A run without resizing is split in the same way, because other step
        // lengths could by themselves change where an animation stands.
        const int parts = static_cast<int>(std::size(kDetour)) + 1;
        for (int i = 0; i < parts; ++i) {
            if (resizing && i < parts - 1)
                engine::Director::shared().setFrameSize(kDetour[i].width, kDetour[i].height);
            // The size returns before the last step, so a fifth of the time passes at 640 x 960
            // before the caller takes its picture.
            if (resizing && i == parts - 1) engine::Director::shared().setFrameSize(640.f, 960.f);
            step(seconds / parts);
        }
    }
    std::vector<engine::Color4B> frame() const {
        return drawnPixels({{0.f, 0.f}, engine::Director::shared().getVisibleSize()}).colors;
    }
    void restart() {
        engine::Director::shared().reset();
        engine::Director::shared().setFrameSize(640.f, 960.f);
        freshStore();
        engine::Random::seedStreams(5);
        store().setBool(keys::CAN_CONTINUE, true);
        // The first 40 cells hold kind 2 and the other 60 kind 1, which gives the falling test one
        // large group to clear.
        store().setString(keys::MAHJONG,
                          std::string(100, '1').replace(0, 40, std::string(40, '2')));
        store().setInt(keys::STAR_NUM, 9);
    }
    static engine::Store& store() { return engine::Store::shared(); }
    static size_t differing(const std::vector<engine::Color4B>& a,
                            const std::vector<engine::Color4B>& b) {
        // Frames of unequal size cannot be compared pixel by pixel, so they count as different
        // throughout, and the loop below never reads past the shorter one.
        if (a.size() != b.size()) return std::max(a.size(), b.size());
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] == b[i] ? 0 : 1;
        return n;
    }
    void send(engine::Key k) { engine::Director::shared().keyPressed({k}); }
    // What the running scene shows: every visible node with a content box, by name, kind and box
    // in world units (to 1/100).
    static std::vector<std::string> shown() {
        std::vector<std::string> out;
        collectShown(engine::Director::shared().getRunningScene(), out);
        return out;
    }
    static void collectShown(const engine::NodePtr& node, std::vector<std::string>& out) {
        // A hidden node ends the walk here, so its children are left out even when their own flag
        // says visible.
        if (!node || !node->isVisible()) return;
        const engine::Size& size = node->getContentSize();
        // A node without an area gets no line, but its children are still visited, since a plain
        // container may hold things that are seen.
        if (size.width > 0.f && size.height > 0.f) {
            const engine::Rect box = worldBox(*node);
            char text[160];
            std::snprintf(text, sizeof text, "%s %s %.2f %.2f %.2f %.2f", node->getName().c_str(),
                          node->kind(), box.origin.x, box.origin.y, box.size.width,
                          box.size.height);
            out.push_back(text);
        }
        for (const auto& child : node->getChildren()) collectShown(child, out);
    }
};

// Compares lists of boxes and not pixels, for three screens at four sizes. No step lies between
// setFrameSize and the second shown(), so the new layout must be complete when setFrameSize
// returns.
TEST_F(RelayoutTest, AScreenResizedToASizeIsLaidOutAsOneBuiltAtIt) {
    const struct {
        const char* what;
        std::function<void(RelayoutTest&)> open;
    } screens[] = {
        {"menu with its question",
         [](RelayoutTest& t) {
             t.runScene(SceneMain::createScene());
             t.press("btnStart");
         }},
        {"pause screen with the instructions",
         [](RelayoutTest& t) {
             t.runScene(SceneMain::createScene());
             t.press("btnSet");
             t.step(0.5);
             t.press("btnTip");
         }},
        {"game screen with the cursor",
         [](RelayoutTest& t) {
             t.runScene(SceneMain::createScene());
             t.press("btnContinueEN");
             t.step(0.6);
             t.send(engine::Key::Up);
         }},
    };
    for (const auto& screen : screens) {
        for (const engine::Size size : kDetour) {
            SCOPED_TRACE(testing::Message()
                         << screen.what << " at " << size.width << "x" << size.height);
            // The first pass opens the screen at the target size. The second opens it at 640 x 960
            // and resizes afterwards.
            restart();
            engine::Director::shared().setFrameSize(size.width, size.height);
            screen.open(*this);
            const auto built = shown();
            restart();
            screen.open(*this);
            engine::Director::shared().setFrameSize(size.width, size.height);
            EXPECT_EQ(shown(), built);
        }
    }
}

TEST_F(RelayoutTest, MenuPanelsAndThePauseScreenOverItComeBackAsTheyWere) {
    // The first index is the run, 0 fresh and 1 resized. The second is the moment, 0 for the
    // instructions and 1 for the menu afterwards.
    std::vector<engine::Color4B> shots[2][2];
    for (const bool resizing : {false, true}) {
        SCOPED_TRACE(resizing ? "resized" : "fresh");
        restart();
        runScene(SceneMain::createScene());
        press("btnStart");  // the question before a new game
        // Sent while the question is open, before the pause screen covers the menu, so the second
        // picture also shows whether the focus survived.
        send(engine::Key::Down);
        press("btnSet");
        wait(0.45, resizing);  // across the cross-fade, the menu covered
        press("btnTip");
        wait(0.3, resizing);
        shots[resizing][0] = frame();
        press("btnOk");
        press("btnClose");
        wait(0.6, resizing);
        // Makes sure the pause screen has really given way to the menu. Otherwise two equal
        // pictures of the wrong screen would pass.
        ASSERT_NE(find<SceneMain>(), nullptr);
        shots[resizing][1] = frame();
    }
    EXPECT_EQ(differing(shots[0][0], shots[1][0]), 0u) << "the instructions over the pause screen";
    EXPECT_EQ(differing(shots[0][1], shots[1][1]), 0u) << "the menu with its question and focus";
}

TEST_F(RelayoutTest, TheGameScreenResizedWhileItSlidesInAndWhileTilesFallComesBackTheSame) {
    std::vector<engine::Color4B> shots[2];
    for (const bool resizing : {false, true}) {
        SCOPED_TRACE(resizing ? "resized" : "fresh");
        restart();
        runScene(SceneMain::createScene());
        press("btnContinueEN");
        wait(0.6, resizing);  // the game slides in from the right
        auto game = find<SceneGame>();
        ASSERT_NE(game, nullptr);
        for (engine::Key k :
             {engine::Key::Up, engine::Key::Up, engine::Key::Space, engine::Key::Space})
            send(k);
        // 40 tiles give 5 * 40 * 40 = 8000 points. The score is read before any time passes, so it
        // has to be stored with the move itself and not when the fall ends.
        ASSERT_EQ(store().getInt(keys::CURRENT_SCORE, 0), 5 * 40 * 40)
            << "the 40 tiles of kind 2 cleared";
        wait(1.5, resizing);  // the fall, the shift and the clear effects
        // Pressed once the board has had time to settle, so the picture also covers what the
        // hammer button brings up after the resizes.
        press("btnHammer");
        wait(0.3, resizing);
        shots[resizing] = frame();
    }
    EXPECT_EQ(differing(shots[0], shots[1]), 0u);
}

}  // namespace
