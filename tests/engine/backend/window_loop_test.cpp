// The window (under SDL's dummy video driver): input and resizing reach the director in design
// coordinates; the real loop sleeps while idle; the headless loop steps a virtual clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "backend_helpers.h"
#include "engine/backend/FontCache.h"
#include "engine/backend/HeadlessLoop.h"
#include "engine/backend/MainLoop.h"
#include "engine/backend/PictureDecoder.h"
#include "engine/backend/RendererChoice.h"
#include "engine/backend/Window.h"
#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"

using namespace engine;
using namespace backend_test;
using namespace std::chrono_literals;

namespace {

// SDL is never started here, since only the environment decides. An explicit SDL_VIDEODRIVER wins
// even when DISPLAY is also set ("wayland" with ":0" stays "wayland"). With no driver named, a
// non-empty DISPLAY gives "x11", while an unset and an empty DISPLAY both fail.
TEST(WindowVideoDriver, IsChosenBeforeSdlStartsOrReportsNoDisplay) {
    struct Case {
        const char* driver;
        const char* display;
        bool ok;
        const char* chosen;
    } cases[] = {
        {nullptr, nullptr, false, nullptr},
        {nullptr, "", false, nullptr},
        {nullptr, ":99", true, "x11"},
        {"offscreen", nullptr, true, "offscreen"},
        {"wayland", ":0", true, "wayland"},
    };
    for (const Case& c : cases) {
        // Both variables are set before chooseVideoDriver reads them, and the guards live for one
        // iteration only, so each case starts from its own pair.
        EnvVar driver("SDL_VIDEODRIVER", c.driver);
        EnvVar display("DISPLAY", c.display);
        std::string error;
        EXPECT_EQ(Window::chooseVideoDriver(error), c.ok);
        if (c.ok) {
            // The choice is handed over through the environment variable itself, which SDL reads
            // when its video subsystem starts.
            EXPECT_STREQ(std::getenv("SDL_VIDEODRIVER"), c.chosen);
        } else {
            EXPECT_EQ(error, "no display");
        }
    }
}

// Opens a real Window on SDL's dummy driver and records the touches that reach the scene. The
// Director is a shared singleton, so it is reset both before and after each test to keep scenes,
// timers and quit requests from leaking across.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp skips the test body but TearDown still runs, so TearDown has
        // to cope with a window that was never opened.
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        Director& d = Director::shared();
        d.reset();
        d.setDesignResolution(750.f, 1334.f);
        std::string error;
        window = Window::open("test", {640.f, 960.f}, std::make_shared<FontCache>(),
                              std::make_shared<PictureDecoder>(1), error);
        ASSERT_TRUE(window) << error;
        scene = Scene::create();
        auto listener = std::make_shared<TouchListener>();
        listener->onBegan = [this](const Touch& t) { touches.push_back({'b', t.location}); return true; };
        listener->onMoved = [this](const Touch& t) { touches.push_back({'m', t.location}); };
        listener->onEnded = [this](const Touch& t) { touches.push_back({'e', t.location}); };
        scene->setTouchListener(listener);
        d.runWithScene(scene);
        // A step of zero seconds lets the director run once with the new scene without moving its
        // clock on.
        d.step(0.0);
        window->pollEvents();  // the window's own start-up events
    }
    // The order matters: the window must be destroyed while SDL is still running, so SDL_Quit
    // comes last.
    void TearDown() override {
        Director::shared().reset();
        window.reset();
        SDL_Quit();
    }
    // SDL copies the event into its queue, so pushing the address of a by-value parameter is
    // enough.
    static void push(SDL_Event e) { SDL_PushEvent(&e); }
    // SDL_Event is a union, so the coordinates must go into the member that matches the type:
    // motion for moves, button for presses and releases.
    static SDL_Event mouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }

    // As a member this is constructed before SetUp runs, so the dummy driver is already selected
    // when SDL_Init looks for one.
    EnvVar driver{"SDL_VIDEODRIVER", "dummy"};
    std::unique_ptr<Window> window;
    ScenePtr scene;
    // One recorded touch: 'b', 'm' or 'e' for began, moved or ended, with its location in design
    // coordinates rather than window pixels.
    struct Seen {
        char what;
        Vec2 at;
    };
    std::vector<Seen> touches;
};

TEST_F(WindowTest, ResizingSetsTheDirectorsFrameSizeDownToTheSmallestWindow) {
    Director& d = Director::shared();
    EXPECT_EQ(d.getFrameSize(), Size(640.f, 960.f));
    struct Case {
        int w, h;
    } sizes[] = {{480, 960}, {960, 960}, {750, 1334}, {1200, 800}};
    for (const Case& c : sizes) {
        // SDL clamps a requested size to the window's minimum, so the smallest values used here,
        // 480 wide and 800 high, must not fall below it or the next expectation breaks. The
        // director learns the new size only once pollEvents has handled the resize event.
        SDL_SetWindowSize(window->sdlWindow(), c.w, c.h);
        window->pollEvents();
        EXPECT_EQ(d.getFrameSize(), Size(float(c.w), float(c.h)));
    }
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(window->sdlWindow(), &w, &h);
    EXPECT_EQ(w, Window::kMinimumWidth);
    EXPECT_EQ(h, Window::kMinimumHeight);
}

TEST_F(WindowTest, MouseBecomesTouchesInDesignCoordinates) {
    push(mouse(SDL_MOUSEMOTION, 10, 10));  // no button held: no touch
    // The window is 640 by 960 pixels and the design height is 1334. SDL's y grows downwards and
    // the design's grows upwards, so pixel y 480 becomes 667, 960 becomes 0 and 0 becomes 1334.
    push(mouse(SDL_MOUSEBUTTONDOWN, 320, 480));
    push(mouse(SDL_MOUSEMOTION, 0, 960));
    push(mouse(SDL_MOUSEBUTTONUP, 640, 0));
    EXPECT_TRUE(window->pollEvents());
    const Director& d = Director::shared();
    // The visible width depends on the window's shape, so it is read from the director; pixel x
    // 320 of 640 must land on half of it.
    const float visibleW = d.getVisibleSize().width;
    ASSERT_EQ(touches.size(), 3u);
    const Seen expected[] = {{'b', {visibleW / 2, 667.f}}, {'m', {0.f, 0.f}}, {'e', {visibleW, 1334.f}}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(touches[i].what, expected[i].what);
        EXPECT_NEAR(touches[i].at.x, expected[i].at.x, 0.01f) << i;
        EXPECT_NEAR(touches[i].at.y, expected[i].at.y, 0.01f) << i;
    }

    touches.clear();
    // The button was released above, so this move is hovering again. Neither it nor the right
    // button may produce a touch, and pollEvents returns false for the pair.
    push(mouse(SDL_MOUSEMOTION, 5, 5));
    SDL_Event right = mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    right.button.button = SDL_BUTTON_RIGHT;
    push(right);
    EXPECT_FALSE(window->pollEvents());
    EXPECT_TRUE(touches.empty());
}

TEST_F(WindowTest, KeysReachTheScreenWithTheirRepeatsAndClosingAsksToQuit) {
    std::vector<std::string> heard;
    auto keys = std::make_shared<KeyListener>();
    keys->onKey = [&heard](const KeyEvent& k) {
        // Each key press becomes one string: the key's number, its letter or '-', then "r" for a
        // repeat. The D key ends in "d" and a held space ends in "-r", so one vector comparison
        // checks order, letters and repeats together.
        heard.push_back(std::to_string(static_cast<int>(k.key)) + (k.letter ? k.letter : '-') +
                        (k.repeat ? "r" : ""));
        return true;
    };
    scene->setKeyListener(keys);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    for (SDL_Keycode code : {SDLK_ESCAPE, SDLK_RIGHT, SDLK_RETURN, SDLK_d, SDLK_F5}) {
        key.key.keysym.sym = code;
        push(key);
    }
    // The same event object is reused, so the repeat flag is set only after the other keys have
    // been pushed.
    key.key.keysym.sym = SDLK_SPACE;
    key.key.repeat = 1;  // held down
    push(key);
    EXPECT_TRUE(window->pollEvents());
    // Builds the expected strings in the same format as the listener above; the two must change
    // together.
    const auto name = [](Key k, char letter = '-', const char* repeat = "") {
        return std::to_string(static_cast<int>(k)) + letter + repeat;
    };
    EXPECT_EQ(heard,
              (std::vector<std::string>{name(Key::Escape), name(Key::Right), name(Key::Enter),
                                        name(Key::Letter, 'd'), name(Key::Space, '-', "r")}))
        << "F5 names no key of the game";
    // Ordinary keys, Escape included, must not ask to quit; only the SDL_QUIT event pushed next
    // does.
    EXPECT_FALSE(Director::shared().quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    window->pollEvents();
    EXPECT_TRUE(Director::shared().quitRequested());
}

TEST_F(WindowTest, ScreenshotOfTheWindowIsWrittenAsPng) {
    TempDir dir;
    window->drawFrame();
    ASSERT_TRUE(window->saveScreenshot(dir.file("window.png")));
    const std::string bytes = readBytes(dir.file("window.png"));
    // This must be a fatal check, because substr below throws on an empty string. The letters
    // "PNG" sit at bytes 1 to 3 of the file signature, after one non-text byte.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

TEST_F(WindowTest, IdleLoopSleepsInsteadOfDrawing) {
    MainLoop loop(*window);
    // run() blocks this thread, so the quit event has to come from another one; SDL_PushEvent may
    // be called from any thread. No wake handler is set here, so the event alone must end the
    // sleep.
    std::thread closer([] {
        std::this_thread::sleep_for(300ms);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
    loop.run();
    closer.join();
    // 300 ms at 60 frames a second would be about 18 frames; nothing changed after the first.
    EXPECT_EQ(loop.framesDrawn(), 1u);
    EXPECT_GT(loop.idleWaits(), 0u);
}

TEST_F(WindowTest, LoopSleepsUntilTheTimerIsDueAndWakesForWorkPostedFromAThread) {
    // Work posted to the director is not an SDL event, so without this handler a loop asleep in
    // its wait would not notice the post made by the thread below.
    Director::shared().setWakeHandler(&Window::wake);
    std::atomic<bool> postedRan{false};
    uint64_t stepsBeforeTimer = 0;
    MainLoop loop(*window);
    scene->scheduleOnce(
        [&] {
            // Taken when the timer fires, so it counts only the frames drawn while waiting for it.
            stepsBeforeTimer = loop.framesDrawn();
            // Then nothing is pending at all, until work posted from another thread ends the loop.
            std::thread([] {
                std::this_thread::sleep_for(150ms);
                // Quitting is posted rather than requested directly, which is the path under test:
                // the post must both wake the loop and be run by it. The thread captures nothing,
                // so it may safely be detached.
                Director::shared().post([] { Director::shared().requestQuit(); });
            }).detach();
        },
        0.2f, "later");
    // Posted before the loop starts, so run() has to pick up work that was already queued.
    Director::shared().post([&] { postedRan = true; });
    loop.run();
    // Cleared before TearDown closes the window and SDL, so that no later post calls into them.
    Director::shared().setWakeHandler(nullptr);
    EXPECT_TRUE(postedRan);
    EXPECT_GE(Director::shared().elapsed(), 0.2);
    // 0.2 s at 60 frames a second would be 12 steps: it slept through the wait instead.
    EXPECT_LE(stepsBeforeTimer, 3u);
    EXPECT_LE(loop.framesDrawn(), 6u);
    // One wait is for the timer to fall due and another is for the posted quit, when nothing is
    // scheduled.
    EXPECT_GE(loop.idleWaits(), 2u);
}

TEST_F(WindowTest, LoopStepsEveryFrameWhileSomethingMovesAndThenSleeps) {
    auto mover = Node::create();
    scene->addChild(mover);
    // The call runs only after the move has finished, so the 200 ms before the quit event is a
    // stretch with nothing moving.
    mover->runAction(act::sequence({act::moveBy(0.25f, {100.f, 0.f}), act::call([] {
                                        std::thread([] {
                                            std::this_thread::sleep_for(200ms);
                                            SDL_Event quit{};
                                            quit.type = SDL_QUIT;
                                            SDL_PushEvent(&quit);
                                        }).detach();
                                    })}));
    MainLoop loop(*window);
    loop.run();
    // The move must end exactly on its target, however unevenly the real frames divided the 0.25
    // s.
    EXPECT_FLOAT_EQ(mover->getPositionX(), 100.f);
    // About 15 frames for the move, then none for the 0.2 s with nothing moving.
    EXPECT_GE(loop.framesDrawn(), 8u);
    // The bounds are wide because real time drives this loop. Drawing on through the idle 0.2 s
    // would add about 12 frames to the 15, giving 27 and failing here.
    EXPECT_LE(loop.framesDrawn(), 24u);
    EXPECT_GE(loop.idleWaits(), 1u);
}

class HeadlessLoopTest : public ::testing::Test {
protected:
    HeadlessLoopTest() {
        Director::shared().reset();
        scene = Scene::create();
        Director::shared().runWithScene(scene);
    }
    // The destructor body runs before the members are destroyed, so the director lets go of the
    // scene while this fixture still holds it.
    ~HeadlessLoopTest() override { Director::shared().reset(); }
    ScenePtr scene;
    HeadlessLoop loop;
};

TEST_F(HeadlessLoopTest, StepsExactlyOneSixtiethOfASecondAFrame) {
    // Seconds turn into whole frames: 0.5 s is 30, and 0.01 s, only 0.6 of a frame, still runs
    // one. Zero and negative times run none.
    struct Case {
        double seconds;
        uint64_t frames;
    } cases[] = {{0.5, 30}, {1.0, 60}, {0.01, 1}, {0.0, 0}, {-1.0, 0}};
    for (const Case& c : cases) {
        // The director is not reset between cases, so frames and time are measured as differences.
        const uint64_t before = Director::shared().frames();
        const double start = Director::shared().elapsed();
        EXPECT_EQ(loop.runFor(c.seconds), c.frames) << c.seconds;
        EXPECT_EQ(Director::shared().frames() - before, c.frames);
        // The clock moves by the frames run, not the seconds asked for: 0.01 s advances it by 1/60
        // s, about 0.0167.
        EXPECT_NEAR(Director::shared().elapsed() - start, c.frames / 60.0, 1e-9);
    }
    EXPECT_EQ(loop.runFrames(7), 7u);
}

TEST_F(HeadlessLoopTest, StopsWhenQuitIsRequested) {
    scene->scheduleOnce([] { Director::shared().requestQuit(); }, 0.1f, "quit");
    const uint64_t ran = loop.runFrames(100);
    // 0.1 s is six frames of 1/60 s; a seventh is allowed because rounding in the summed steps may
    // leave the sixth just short of the timer.
    EXPECT_GE(ran, 6u);
    EXPECT_LE(ran, 7u);
    // The quit request persists, so later calls run no frames and refuse to jump.
    EXPECT_EQ(loop.runFrames(10), 0u);
    EXPECT_FALSE(loop.jumpToNextEvent());
}

TEST_F(HeadlessLoopTest, JumpsStraightToTheNextEvent) {
    std::vector<double> firedAt;
    scene->scheduleOnce([&] { firedAt.push_back(Director::shared().elapsed()); }, 2.5f, "a");
    scene->scheduleOnce([&] { firedAt.push_back(Director::shared().elapsed()); }, 4.0f, "b");
    Director::shared().step(0.0);
    ASSERT_TRUE(loop.jumpToNextEvent());
    ASSERT_EQ(firedAt.size(), 1u);
    // Callbacks run before the step adds its time to elapsed(), so the first timer sees 0.0
    // although the clock reads 2.5 straight afterwards. The second jump then covers the remaining
    // 1.5 s to 4.0.
    EXPECT_NEAR(firedAt[0], 0.0, 1e-6);  // fired during the step that reached 2.5 s
    EXPECT_NEAR(Director::shared().elapsed(), 2.5, 1e-6);
    ASSERT_TRUE(loop.jumpToNextEvent());
    ASSERT_EQ(firedAt.size(), 2u);
    EXPECT_NEAR(Director::shared().elapsed(), 4.0, 1e-6);
    EXPECT_FALSE(loop.jumpToNextEvent());  // nothing left
}

}  // namespace

// An explicit mode beats the environment: Gpu stays gpu even with LIBGL_ALWAYS_SOFTWARE at "1".
// Auto settles on software for "1", while "0" counts the same as unset and leaves the question
// open.
TEST(RendererChoice, TheModeAskedForAndTheEnvironmentDecideBeforeAnyGl) {
    struct Case {
        RendererMode mode;
        const char* libglSoftware;     // LIBGL_ALWAYS_SOFTWARE, unset when null
        std::optional<bool> software;  // nullopt: only GL can tell
        const char* why;
    } cases[] = {
        {RendererMode::Software, nullptr, true, "software (asked for)"},
        {RendererMode::Gpu, "1", false, "gpu (asked for)"},
        {RendererMode::Auto, "1", true,
         "software (auto: LIBGL_ALWAYS_SOFTWARE is set, so GL would draw on the CPU)"},
        {RendererMode::Auto, "0", std::nullopt, ""},
        {RendererMode::Auto, nullptr, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        EnvVar libgl("LIBGL_ALWAYS_SOFTWARE", c.libglSoftware);
        // Without a window there is no X server to ask.
        const std::optional<RendererChoice> choice = chooseBeforeGl(c.mode, nullptr);
        ASSERT_EQ(choice.has_value(), c.software.has_value()) << c.why;
        // An open question carries no reason to compare, so those cases end here.
        if (!choice) continue;
        EXPECT_EQ(choice->software, *c.software);
        EXPECT_EQ(choice->why, c.why);
    }
    EXPECT_EQ(parseRendererMode("auto"), RendererMode::Auto);
    EXPECT_EQ(parseRendererMode("software"), RendererMode::Software);
    // Mode names are case-sensitive: upper-case "GPU" gives nullopt rather than a guess.
    EXPECT_EQ(parseRendererMode("GPU"), std::nullopt);
}

// The offscreen video driver gives GL through EGL: whatever driver this machine has, the judgement
// follows the name GL itself gives.
TEST(RendererChoice, AnAcceleratedRendererIsJudgedByItsGlDriver) {
    EnvVar driver("SDL_VIDEODRIVER", "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_Window* window =
        SDL_CreateWindow("gl", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        GTEST_SKIP() << "no accelerated renderer here: " << SDL_GetError();
    }
    using GetString = const unsigned char* (*)(unsigned);
    // The function is looked up through SDL, so the test needs no direct link to GL. It must come
    // after the renderer is created, because glGetString needs a current context.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
    const std::string gl = name ? reinterpret_cast<const char*>(name) : "";
    const RendererChoice choice = judgeAccelerated(renderer);
    // The expected verdict is worked out here from Mesa's software driver names, independently of
    // judgeAccelerated. An empty name matches none of them and so expects gpu.
    const bool rasteriser = gl.find("llvmpipe") != std::string::npos ||
                            gl.find("softpipe") != std::string::npos ||
                            gl.find("swrast") != std::string::npos;
    EXPECT_EQ(choice.software, rasteriser) << gl;
    EXPECT_NE(choice.why.find(rasteriser ? "a software rasteriser" : "gpu (auto"),
              std::string::npos)
        << choice.why;
    // Searching for an empty string succeeds in any text, so the check means something only when
    // GL gave a name.
    if (!gl.empty()) {
        EXPECT_NE(choice.why.find(gl), std::string::npos) << choice.why;
    }
    // The renderer goes before its window, and both before SDL_Quit.
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}
