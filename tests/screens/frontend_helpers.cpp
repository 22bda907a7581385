// The shared fixture of the menu-side screen tests.
#include "frontend_helpers.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/backend/Backend.h"
#include "engine/backend/FontCache.h"
#include "engine/backend/FontMetrics.h"
#include "engine/backend/OffscreenRenderer.h"
#include "engine/backend/SdlImageInfo.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "platform/DesktopHost.h"
#include "platform/HostBridge.h"
#include "platform/NetTime.h"
#include "screens/FocusMark.h"

namespace frontend_test {

// Nothing is answered here. The request goes into `sent_`, which only grows, and into `pending_`,
// the queue that answer() and fail() empty from the front through deliver(). The owner is held
// weakly, so a waiting request does not keep a panel alive.
void FakeHttpClient::get(const engine::HttpRequest& request, std::weak_ptr<void> owner,
                         Callback done) {
    sent_.push_back(request);
    pending_.push_back({request, std::move(owner), std::move(done)});
}

// The entry is moved out and erased before its callback runs, so a callback that calls get() again
// can safely grow `pending_`, and its new request waits for the next answer. True only says that a
// request was waiting, even if its owner was gone and the callback was skipped.
bool FakeHttpClient::deliver(const engine::HttpResponse& response) {
    if (pending_.empty()) return false;
    Pending next = std::move(pending_.front());
    pending_.erase(pending_.begin());
    if (next.owner.lock()) next.done(response);
    return true;
}

bool FakeHttpClient::answer(const std::string& body) {
    engine::HttpResponse response;
    response.succeeded = true;
    response.status = 200;
    response.body = body;
    // The tag is read before deliver() takes the request off the queue. The empty check guards
    // front(), which is undefined on an empty vector; deliver() then returns false.
    response.tag = pending_.empty() ? "" : pending_.front().request.tag;
    return deliver(response);
}

bool FakeHttpClient::fail(const std::string& error) {
    engine::HttpResponse response;
    // Only the reason and the tag are set; the other fields keep their defaults.
    response.error = error;
    response.tag = pending_.empty() ? "" : pending_.front().request.tag;
    return deliver(response);
}

std::string timeBody(long long seconds) {
    char digits[16];
    // Shorter numbers are padded with zeros, so 1700 becomes 0000001700 and the body keeps its
    // shape.
    std::snprintf(digits, sizeof digits, "%010lld", seconds);
    // {"code":0,"nettime": is 20 characters, so the digits sit at offsets 20 to 29.
    return std::string("{\"code\":0,\"nettime\":") + digits + "}";
}

namespace {
// A mark names its parent, and only if that parent is a button and the mark is visible through all
// its ancestors. The walk goes on after a match, so the last one in depth-first order wins;
// without a match `name` stays as it was.
void findFocusedButton(const engine::NodePtr& node, std::string& name) {
    for (const auto& child : node->getChildren()) {
        if (child->getName() == FocusMark::NAME && child->isVisibleInTree() &&
            dynamic_cast<engine::Button*>(node.get()))
            name = node->getName();
        findFocusedButton(child, name);
    }
}
}  // namespace

std::string focusedButton() {
    std::string name;
    if (auto scene = engine::Director::shared().getRunningScene()) findFocusedButton(scene, name);
    return name;
}

void FrontendTest::SetUp() {
    // The static starts the engine once per process. Later tests reuse the result, so a failed
    // start fails each of them.
    static const bool started = engine::Backend::startHeadless({640.f, 960.f});
    ASSERT_TRUE(started) << engine::Backend::error();
    // Local dates must not depend on the machine. Tests may change TZ and TearDown() does not
    // restore it, so it is set again before each test.
    setenv("TZ", "UTC0", 1);
    tzset();

    engine::Director::shared().reset();
    engine::Director::shared().setDesignResolution(750.f, 1334.f);
    engine::Director::shared().setFrameSize(640.f, 960.f);
    auto& resources = engine::Resources::shared();
    resources.setSearchPaths({LANTILO_TEST_SOURCE_DIR "/../res"});
    // Real picture sizes and text widths, whatever another fixture installed before.
    resources.setImageInfo(std::make_shared<engine::SdlImageInfo>());
    // The font cache is shared by all tests in the process, while the metrics object around it is
    // new for each one.
    static const auto fonts = std::make_shared<engine::FontCache>();
    resources.setTextMetrics(std::make_shared<engine::FontMetrics>(fonts));
    engine::Layout::clearCache();
    // mkdtemp() writes the unique name over the X's, so this must be a writable array. `dataDir`
    // is set only after it succeeds, which lets TearDown() skip the removal if SetUp() stopped
    // earlier.
    char folder[] = "/tmp/lantilo-frontend-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    dataDir = folder;
    freshStore();
    // Nothing below works on a missing layout; stop at the first one.
    requireLayouts({"SceneMain/SceneMain.csb", "SceneMain/LayerVideoFinish.csb", "Btnlight/animLight.csb",
                    "ScenePause/ScenePause.csb", "ScenePause/LayerTip/EN/LayerTip.csb",
                    "ScenePause/LayerTip/CN/LayerTip.csb", "ScenePause/LayerTip/TW/LayerTip.csb",
                    "LayerDailyBonus/EN/LayerDailyBonus.csb", "LayerDailyBonus/CN/LayerDailyBonus.csb",
                    "LayerDailyBonus/TW/LayerDailyBonus.csb", "SceneGame/SceneGame.csb"});

    audio = std::make_shared<engine::RecordingAudio>();
    engine::Audio::setShared(audio);
    http = std::make_shared<FakeHttpClient>();
    engine::HttpClient::setShared(http);
    // The sink captures `this`, so TearDown() has to remove it before the fixture is destroyed.
    engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    engine::setLogLevel(engine::LogLevel::Debug);  // these tests read routine lines too
    useHost(0, false);
}

// These services are global to the process and outlive the fixture, so each is emptied or
// replaced. It also runs after a SetUp() that stopped early.
void FrontendTest::TearDown() {
    engine::Director::shared().reset();
    engine::Store::shared().resetInMemory();
    if (!dataDir.empty()) std::filesystem::remove_all(dataDir);
    engine::setLogSink(nullptr);
    engine::setLogLevel(engine::LogLevel::Warning);
    engine::Audio::setShared(std::make_shared<engine::NullAudio>());
    engine::HttpClient::setShared(std::make_shared<engine::OfflineHttpClient>());
    HostBridge::setHost(nullptr);
    unsetenv(NetTime::URL_SETTING);
}

void FrontendTest::useHost(int region, bool network, const std::string& timeUrl) {
    DesktopHost::Settings settings;
    settings.region = region;
    settings.scripted = true;
    if (network) settings.timeUrl = timeUrl;
    // The environment outlasts the call, so going offline must remove an address set by an earlier
    // call.
    if (network)
        setenv(NetTime::URL_SETTING, settings.timeUrl.c_str(), 1);
    else
        unsetenv(NetTime::URL_SETTING);
    HostBridge::setHost(std::make_shared<DesktopHost>(settings));
}

// The old file is deleted before open(), so nothing stored earlier is read back. Removing a file
// that does not exist is no error. `dataDir` must already be set.
void FrontendTest::freshStore() {
    engine::Store::shared().resetInMemory();
    std::filesystem::remove(dataDir + "/store.json");
    engine::Store::shared().open(dataDir);
}

std::map<std::string, engine::Store::Value> FrontendTest::onDisk() const {
    // Writes may still be under way, so the file is read only after they finish. A missing or
    // empty file gives an empty map; text that does not parse fails the test.
    engine::Store::shared().waitForWrites();
    std::map<std::string, engine::Store::Value> values;
    std::ifstream file(dataDir + "/store.json");
    std::stringstream text;
    text << file.rdbuf();
    if (!text.str().empty()) { EXPECT_TRUE(engine::Store::parse(text.str(), values)); }
    return values;
}

int32_t FrontendTest::diskInt(const std::string& key, int32_t def) const {
    const auto values = onDisk();
    const auto it = values.find(key);
    if (it == values.end()) return def;
    // A value of another type fails the test and yields `def`, where std::get alone would throw.
    EXPECT_TRUE(std::holds_alternative<int32_t>(it->second)) << key;
    return std::holds_alternative<int32_t>(it->second) ? std::get<int32_t>(it->second) : def;
}

bool FrontendTest::diskBool(const std::string& key, bool def) const {
    const auto values = onDisk();
    const auto it = values.find(key);
    if (it == values.end()) return def;
    // An integer 1 does not count as true here: the stored type must be boolean.
    EXPECT_TRUE(std::holds_alternative<bool>(it->second)) << key;
    return std::holds_alternative<bool>(it->second) ? std::get<bool>(it->second) : def;
}

void FrontendTest::requireLayouts(std::initializer_list<const char*> files) {
    for (const char* file : files) {
        // The fatal failure leaves this function at the first bad file, and when raised during
        // SetUp() it keeps the test body from running.
        const std::string problem = engine::Layout::validate(file);
        ASSERT_TRUE(problem.empty()) << file << ": " << problem;
    }
}

void FrontendTest::step(double seconds) {
    const double frame = 1.0 / 60.0;
    // Rounds to the nearest whole frame: 0.05 s is 3 frames, 0.01 s is 1, and 0.005 s is 0, so the
    // clock does not move.
    const int frames = static_cast<int>(seconds / frame + 0.5);
    for (int i = 0; i < frames; ++i) engine::Director::shared().step(frame);
}

void FrontendTest::runScene(const engine::ScenePtr& scene) {
    engine::Director::shared().runWithScene(scene);
    step(1.0 / 60.0);
}

std::vector<engine::LabelPtr> FrontendTest::labelsWithText(const engine::NodePtr& root,
                                                           const std::string& text) {
    std::vector<engine::LabelPtr> out;
    // allIn() starts at the children, so `root` itself is not matched even if it is a label.
    for (const auto& label : allIn<engine::Label>(root))
        if (label->getString() == text) out.push_back(label);
    return out;
}

void FrontendTest::press(const std::string& name, engine::NodePtr root) {
    if (!root) root = engine::Director::shared().getRunningScene();
    for (const auto& button : allIn<engine::Button>(root)) {
        // Hidden buttons of the same name are passed over. The first visible one decides, so if it
        // is disabled the test fails without trying a later one.
        if (button->getName() != name || !button->isVisibleInTree()) continue;
        ASSERT_TRUE(button->isEnabled()) << name << " is disabled";
        button->click();
        return;
    }
    FAIL() << "no visible button " << name;
}

engine::Rect FrontendTest::worldBox(const engine::Node& node) {
    const engine::Size& size = node.getContentSize();
    // All four corners are needed because under rotation or a negative scale any of them can be
    // the lowest or the leftmost.
    const engine::Vec2 corners[] = {node.convertToWorldSpace({0.f, 0.f}),
                                    node.convertToWorldSpace({size.width, 0.f}),
                                    node.convertToWorldSpace({0.f, size.height}),
                                    node.convertToWorldSpace({size.width, size.height})};
    engine::Vec2 low = corners[0], high = corners[0];
    for (const auto& c : corners) {
        low = {std::min(low.x, c.x), std::min(low.y, c.y)};
        high = {std::max(high.x, c.x), std::max(high.y, c.y)};
    }
    return {low, {high.x - low.x, high.y - low.y}};
}

FrontendTest::Pixels FrontendTest::drawnPixels(const engine::Rect& box) {
    auto& director = engine::Director::shared();
    auto* renderer = dynamic_cast<engine::OffscreenRenderer*>(director.renderer());
    EXPECT_NE(renderer, nullptr) << "no software renderer";
    Pixels pixels;
    if (!renderer) return pixels;
    renderer->drawFrame();  // the tree may have changed since the last step
    const float scale = director.getScaleFactor();
    const int frameHeight = static_cast<int>(director.getFrameSize().height);
    pixels.left = static_cast<int>(box.origin.x * scale);
    // Frame rows count from the top, so the box's upper edge gives the first row. With scale 0.5
    // and a frame 960 high, a box from y 100 to 300 covers rows 810 up to, but not including, 910.
    pixels.top = frameHeight - static_cast<int>((box.origin.y + box.size.height) * scale);
    const int right = static_cast<int>((box.origin.x + box.size.width) * scale);
    const int bottom = frameHeight - static_cast<int>(box.origin.y * scale);
    // An inverted box gets width 0 and no colors; worldBoxOf() checks for that before dividing by
    // the width.
    pixels.width = std::max(right - pixels.left, 0);
    for (int y = pixels.top; y < bottom; ++y)
        for (int x = pixels.left; x < right; ++x) pixels.colors.push_back(renderer->pixel(x, y));
    return pixels;
}

engine::Rect FrontendTest::Pixels::worldBoxOf(const std::vector<size_t>& indexes) const {
    if (indexes.empty() || width == 0) return {};
    auto& director = engine::Director::shared();
    const float scale = director.getScaleFactor();
    const float frameHeight = director.getFrameSize().height;
    // The extremes start reversed so that the first pixel replaces them all. They are inclusive,
    // hence the added 1 in the sizes: at scale 0.5 in a frame 960 high, a lone pixel in row 812
    // gives y 294 and height 2.
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (size_t i : indexes) {
        // Undoes the row-by-row order of drawnPixels(): with left 10, top 810 and width 100, index
        // 250 is x 60, y 812.
        const int x = left + static_cast<int>(i % width), y = top + static_cast<int>(i / width);
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
        maxY = std::max(maxY, y);
    }
    // Pixel rows count down from the top; world y counts up from the bottom.
    return {{minX / scale, (frameHeight - maxY - 1) / scale},
            {(maxX - minX + 1) / scale, (maxY - minY + 1) / scale}};
}

// SetUp() installs a new recorder, so the count starts at zero in each test.
int FrontendTest::clicks() const {
    int count = 0;
    for (const auto& play : audio->plays())
        if (play.file == "Music/btn.mp3") ++count;
    return count;
}

// The whole line must match; a prefix is not enough.
bool FrontendTest::logged(const std::string& line) const {
    for (const auto& l : logLines)
        if (l == line) return true;
    return false;
}

}  // namespace frontend_test
