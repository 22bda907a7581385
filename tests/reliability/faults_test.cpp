// Faults around the game: a time service that is down, slow, failing, talking nonsense or in the
// past; missing or damaged assets; no sound device; extreme frame sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "app_run_helpers.h"
#include "engine/backend/Backend.h"
#include "engine/backend/OffscreenRenderer.h"
#include "engine/core/Director.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "hostile_service_helpers.h"
#include "reliability_helpers.h"
#include "screens/SceneGame.h"
#include "screens/SceneMain.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

constexpr long long kClaimDay = 1766577600;  // 2025-12-24 12:00 UTC
constexpr long long kDay = 86400;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string timeBody(long long seconds) { return "{\"code\":0,\"nettime\":" + std::to_string(seconds) + "}"; }

int linesContaining(const std::string& log, const std::string& part) {
    std::istringstream lines(log);
    int n = 0;
    for (std::string line; std::getline(lines, line);) n += line.find(part) != std::string::npos;
    return n;
}

// Whatever the time service does wrong, the menu shows no bonus, nothing daily is stored but the
// time itself, and a new game starts.
TEST(Faults, ATimeServiceThatFailsInAnyWayLeavesTheBonusAloneAndTheGameGoesOn) {
    const std::string claimed =
        "{\"LAYERDAILYBONUS_GOT_DAY\":3,\"LAYERDAILYBONUS_IS_GOT_TODAY\":true,\"LAYERDAILYBONUS_LAST_NETTIME\":" +
        std::to_string(kClaimDay) + ",\"LAYERDAILYBONUS_NETTIME\":" + std::to_string(kClaimDay) + ",\"STAR_NUM\":10}";
    struct Case {
        const char* name;
        HostileService::Answer answer;
        bool down;
        const char* logged;
    } cases[] = {
        {"down", {}, true, "response failed = "},
        {"slower than the timeout", {200, timeBody(kClaimDay + kDay), 8.0, ""}, false, "response failed = "},
        {"an error status", {500, timeBody(kClaimDay + kDay), 0, ""}, false, "response failed = "},
        {"garbage", {200, "<html><body>gateway says no</body></html>", 0, ""}, false, "nettime = 0"},
        {"a time before the last claim", {200, timeBody(kClaimDay - 3 * kDay), 0, ""}, false,
         "nettime = 1766318400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::ofstream(dir.path() + "/store.json") << claimed;
        HostileService service(c.answer);
        const std::string url = c.down ? deadAddress() : service.url();
        const std::string dumpFile = dir.path() + ".menu.json";
        const GameRun run = runGame(dir.path(), "wait 3\ndump " + dumpFile + "\npress btnStart\nwait 4\n",
                                    englishRun(), {"LANTILO_TIME_URL=" + url, "LANTILO_LOG=debug"});
        EXPECT_EQ(run.status, 0) << run.log;
        EXPECT_EQ(linesContaining(run.log, c.logged), 1) << run.log;
        if (!c.down) { EXPECT_EQ(service.requests(), 1); }
        EXPECT_FALSE(showsNode(nlohmann::json::parse(slurp(dumpFile), nullptr, false), "btnGet"));
        fs::remove(dumpFile);

        const nlohmann::json store = readStore(dir.path());
        EXPECT_EQ(store.value("STAR_NUM", -1), 10);
        EXPECT_EQ(store.value("LAYERDAILYBONUS_GOT_DAY", -1), 3);
        EXPECT_TRUE(store.value("LAYERDAILYBONUS_IS_GOT_TODAY", false));
        EXPECT_EQ(store.value("LAYERDAILYBONUS_LAST_NETTIME", 0LL), kClaimDay);
        EXPECT_TRUE(store.value("canContinue", false)) << "the new game did not start";
    }
}

// A copy of the asset folder made of links to the real files, with one file spoiled.
class SpoiledAssets {
public:
    SpoiledAssets(const std::string& relative, const std::function<void(const fs::path&)>& spoil) {
        const fs::path source = LANTILO_SOURCE_RES_DIR;
        for (const auto& entry : fs::recursive_directory_iterator(source)) {
            const fs::path target = fs::path(dir_.path()) / fs::relative(entry.path(), source);
            if (entry.is_directory()) {
                fs::create_directories(target);
            } else if (fs::relative(entry.path(), source) != relative) {
                fs::create_symlink(entry.path(), target);
            } else {
                fs::copy_file(entry.path(), target);
                spoil(target);
            }
        }
    }
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

void overwriteWithZeros(const fs::path& file) {
    const auto size = fs::file_size(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(size, '\0');
}

// Swaps the two halves of every 64-byte block after the first kilobyte: the same size, the same
// header, other content.
void scrambleKeepingTheSize(const fs::path& file) {
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (size_t block = 1024; block + 64 <= bytes.size(); block += 64)
        std::swap_ranges(bytes.begin() + block, bytes.begin() + block + 32, bytes.begin() + block + 32);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(Faults, AMissingOrDamagedAssetIsNamedOnceAndStartUpStopsCleanly) {
    struct Case {
        const char* file;
        std::function<void(const fs::path&)> spoil;
        const char* logged;
    } cases[] = {
        {"SceneGame/mj3.png", [](const fs::path& f) { fs::remove(f); }, "missing file SceneGame/mj3.png"},
        {"Music/btn.mp3", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
         "Music/btn.mp3 is damaged"},
        {"SceneMain/SceneMain.csb", overwriteWithZeros, "SceneMain/SceneMain.csb: "},
        {"SceneGame/mj0.png", overwriteWithZeros, "SceneGame/mj0.png: not a readable picture"},
        {"FZJZJT.ttf", scrambleKeepingTheSize, "FZJZJT.ttf is damaged (wrong sha256)"},
        {"Music/clear.mp3", scrambleKeepingTheSize, "Music/clear.mp3 is damaged (wrong sha256)"},
        {"manifest.json", [](const fs::path& f) { fs::remove(f); }, "manifest.json not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SpoiledAssets assets(c.file, c.spoil);
        TempDir dir;
        const GameRun run = runGame(dir.path(), "wait 3\npress btnStart\nwait 2\n", englishRun(),
                                    {"LANTILO_RES_DIR=" + assets.path()});
        EXPECT_EQ(run.status, 1) << run.log;
        EXPECT_EQ(linesContaining(run.log, "asset check failed"), 1) << run.log;
        EXPECT_EQ(linesContaining(run.log, c.logged), 1) << run.log;
        EXPECT_EQ(linesContaining(run.log, "sceneMain init end"), 0) << "the menu was built: " << run.log;
    }
}

TEST(Faults, WithoutASoundDeviceAWindowedGamePlaysSilently) {
    // A real window (SDL's offscreen video driver, no display needed) with a sound driver that
    // does not exist: the program is started without --headless.
    TempDir dir;
    const std::string script = dir.path() + ".window.script";
    // The splash takes 1 s and its cross-fade 0.5 s; touches during the fade are ignored.
    std::ofstream(script) << "wait 2.5\npress btnStart\nwait 0.3\n";
    const std::string log = dir.path() + ".window.log";
    // Leak checks (in sanitizer builds) are off for this run: the GL drivers SDL loads keep memory
    // to the end on purpose; the soak checks the game's own memory.
    const std::string command = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=no-such-driver LANTILO_TIME_URL= "
                                "ASAN_OPTIONS=detect_leaks=0 timeout 120 " +
                                std::string(LANTILO_BIN) + " --region 0 --data-dir " + dir.path() + " --script " +
                                script + " 2>" + log;
    const int status = std::system(command.c_str());
    const std::string text = slurp(log);
    if (text.find("cannot open a window") != std::string::npos) GTEST_SKIP() << "no window here: " << text;
    EXPECT_EQ(status, 0) << text;
    EXPECT_EQ(linesContaining(text, "audio: no sound device, playing silently"), 1) << text;
    EXPECT_TRUE(readStore(dir.path()).value("canContinue", false)) << "the game did not start: " << text;
    fs::remove(script);
    fs::remove(log);
}

// The offscreen renderer follows the frame size: any size it can draw it draws, any other it
// reports and skips, and a normal size afterwards draws the screen again.
TEST(Faults, ExtremeFrameSizesNeitherCrashNorStopLaterFrames) {
    TempDir dir;
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(engine::Backend::startHeadless({640.f, 960.f}));
    auto& director = engine::Director::shared();
    director.reset();
    director.setDesignResolution(750.f, 1334.f);
    engine::Resources::shared().setSearchPaths({LANTILO_SOURCE_RES_DIR});
    engine::Store::shared().open(dir.path());
    engine::Layout::clearCache();
    SceneMain::registerFactories();
    director.runWithScene(SceneMain::createScene());
    auto* renderer = dynamic_cast<engine::OffscreenRenderer*>(director.renderer());
    ASSERT_NE(renderer, nullptr);

    struct Case {
        float width, height;
        bool drawable;
        bool reported;  // refused with a log line (too big), rather than skipped (rounds to nothing)
    } cases[] = {
        {1.f, 1.f, true, false},        {1.f, 4096.f, true, false},     {4096.f, 1.f, true, false},
        {8192.f, 8192.f, true, false},  {0.3f, 0.3f, false, false},     {20000.f, 20000.f, false, true},
        {1e6f, 1e6f, false, true},      {3e38f, 3e38f, false, false},   {2.f, 3e38f, false, false},
    };
    const auto reported = [&] {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("offscreen: cannot make") != std::string::npos; });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        director.setFrameSize(c.width, c.height);
        for (int i = 0; i < 3; ++i) director.step(1.0 / 60.0);
        const auto reportsBefore = reported();
        renderer->pixel(0, 0);  // draws the frame
        if (c.drawable) {
            EXPECT_EQ(renderer->width(), static_cast<int>(c.width));
            EXPECT_EQ(renderer->height(), static_cast<int>(c.height));
        } else {
            EXPECT_EQ(renderer->width(), 0);
            EXPECT_EQ(reported(), reportsBefore + (c.reported ? 1 : 0));
        }
        director.setFrameSize(640.f, 960.f);
        director.step(1.0 / 60.0);
        EXPECT_EQ(renderer->pixel(320, 480).a, 255) << "the menu is drawn again";
        EXPECT_EQ(renderer->width(), 640);
    }
    director.reset();
    engine::Store::shared().resetInMemory();
    engine::Backend::shutdown();
    engine::setLogSink(nullptr);
}

}  // namespace
}  // namespace reliability
