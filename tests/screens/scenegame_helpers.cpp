// Test bed for the game screen: director, store, sound, assets and input set up for each test.
#include "tests/screens/scenegame_helpers.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "animation/AnimationController.h"
#include "engine/backend/SdlImageInfo.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Layout.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"

namespace scenegame_test {

// Builds a repeatable game screen for each test and drives it by frames and touches. SetUp
// replaces the shared services with test ones and an empty store; a test then writes its board and
// progress, calls startScreen, and alternates taps with advance. Boards are written as rows from
// the top but stored as 100 characters from the bottom row up, so cell (row, col) is character row
// * 10 + col. The shared services outlive the fixture, so TearDown has to detach what points back
// into it.
const std::vector<std::string> kPlayRows = {
    "2342342342",
    "4234234204",
    "3423413423",
    "0042112342",
};

// The first string is board row 3, so its leading pair is cells 30 and 31. Nothing lies above
// them, so clearing them moves no other tile within its column.
const std::vector<std::string> kLastMoveRows = {
    "0042342342",
    "4234234234",
    "3423423423",
    "2342342342",
};

// There are 92 tiles of kind 0 and 8 others. The board splits into 50 separate neighbouring pairs
// and 8 tiles can spoil at most 8 of them, so a rearrangement of these tiles leaves at least 42
// matching pairs.
const std::vector<std::string> kCrowdedRows = {
    "0000000000", "0000000000", "0000000000", "0000000000", "0000000000",
    "0000000000", "0000000000", "0000000000", "0000000000", "0123401234",
};

namespace {

// Text sizes without opening fonts: half the font size per byte, one font size high.
class FixedTextMetrics : public engine::TextMetrics {
public:
    // The length is counted in bytes, so a non-ASCII character is wider than an ASCII one. "1000"
    // at size 40 measures 80 by 40.
    engine::Size measure(const std::string& utf8, const std::string&, float fontSize) override {
        return {0.5f * fontSize * static_cast<float>(utf8.size()), fontSize};
    }
};

// Walks the tree parent first and lets each later match overwrite the earlier one, so the result
// is the last in child order. The pointer stays as the caller set it when nothing matches, and the
// starting node itself is not tested.
void collectButtons(engine::Node& node, const std::string& name, engine::Button*& topmost) {
    for (const auto& child : node.getChildren()) {
        auto* button = dynamic_cast<engine::Button*>(child.get());
        if (button && button->getName() == name && button->isVisibleInTree() &&
            button->isEnabled())
            topmost = button;
        collectButtons(*child, name, topmost);
    }
}

}  // namespace

std::string boardFromRows(const std::vector<std::string>& topFirst) {
    // '9' marks an empty cell, so rows not given stay empty. At most ten rows of at least ten
    // characters fit.
    std::string text(100, '9');
    const int rows = static_cast<int>(topFirst.size());
    for (int i = 0; i < rows; ++i) {
        // With four rows given, the first string goes to row 3, characters 30 to 39, and the last
        // to row 0.
        const int row = rows - 1 - i;
        for (int col = 0; col < 10; ++col) text[row * 10 + col] = topFirst[i][col];
    }
    return text;
}

void SceneGameFixture::SetUp() {
    auto& director = engine::Director::shared();
    director.reset();
    director.setDesignResolution(750.f, 1334.f);
    director.setFrameSize(750.f, 1334.f);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the suite and test name, so different tests don't share a store. It is
    // removed before opening so that nothing left by an earlier run is loaded.
    storeDir = std::filesystem::temp_directory_path() /
               (std::string("scenegame_") + test->test_suite_name() + "_" + test->name());
    std::filesystem::remove_all(storeDir);
    engine::Store::shared().open(storeDir.string());
    // A fixed seed makes the random draws repeat from run to run.
    engine::Random::seedStreams(11);
    audio = std::make_shared<engine::RecordingAudio>();
    engine::Audio::setShared(audio);
    auto& resources = engine::Resources::shared();
    resources.setSearchPaths({LANTILO_TEST_SOURCE_DIR "/../res"});
    resources.setImageInfo(std::make_shared<engine::SdlImageInfo>());
    resources.setTextMetrics(std::make_shared<FixedTextMetrics>());
    engine::Layout::clearCache();
    engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });

    menuScene = engine::Scene::create();
    menuScene->setName("menu");
    pauseScene = engine::Scene::create();
    pauseScene->setName("pause");
    // The game gets these very scenes when it leaves or pauses, so tests can compare the running
    // scene by pointer.
    AnimationController::setMainMenuSceneFactory([this] { return menuScene; });
    SceneGame::setPauseSceneFactory([this] { return pauseScene; });
}

// The factories and the log sink capture this fixture, so they must be cleared before it is
// destroyed. A test may also call this and then SetUp midway; logLines is not emptied by either.
void SceneGameFixture::TearDown() {
    screen.reset();
    engine::Director::shared().reset();
    SceneGame::setPauseSceneFactory(nullptr);
    AnimationController::setMainMenuSceneFactory(nullptr);
    engine::setLogSink(nullptr);
    engine::Audio::setShared(std::make_shared<engine::NullAudio>());
    engine::Store::shared().resetInMemory();
    std::filesystem::remove_all(storeDir);
}

void SceneGameFixture::storeLastMoveOfStageTwo(int stars) {
    auto& store = engine::Store::shared();
    store.setString(keys::MAHJONG, boardFromRows(kLastMoveRows));
    store.setInt(keys::CURRENT_STAGE, 2);
    store.setInt(keys::CURRENT_SCORE, 1000);
    // Current and last score start equal. After the move the current one is 1020, and 1000 is what
    // a retry goes back to.
    store.setInt(keys::LAST_SCORE, 1000);
    store.setBool(keys::CAN_CONTINUE, true);
    store.setInt(keys::STAR_NUM, stars);
}

SceneGame& SceneGameFixture::startScreen(bool isNewStage) {
    auto scene = engine::Scene::create();
    screen = SceneGame::create(isNewStage);
    scene->addChild(screen);
    auto& director = engine::Director::shared();
    // After a reset nothing is running and the scene has to be started; a second call within a
    // test replaces the running one.
    if (director.getRunningScene()) {
        director.replaceScene(scene);
    } else {
        director.runWithScene(scene);
    }
    advance(1.0 / 60.0);
    return *screen;
}

void SceneGameFixture::advance(double seconds) {
    // Rounds to the nearest frame, so 2.9 s is 174 frames and a product just below a whole number
    // loses none. Under half a frame runs nothing.
    const int frames = static_cast<int>(std::lround(seconds * 60.0));
    for (int i = 0; i < frames; ++i) engine::Director::shared().step(1.0 / 60.0);
}

void SceneGameFixture::tapPoint(const engine::Vec2& point) {
    auto& director = engine::Director::shared();
    // No frame runs between down and up, so the clock does not move during a tap.
    director.touchBegan(0, point);
    director.touchEnded(0, point);
}

void SceneGameFixture::tapCell(int row, int col) {
    const MahjongManager& b = board();
    tapPoint({b.originX + static_cast<float>(col) * b.mahjongWidth,
              b.originY + static_cast<float>(row) * b.mahjongHeight});
}

bool SceneGameFixture::press(const std::string& name) {
    auto scene = engine::Director::shared().getRunningScene();
    engine::Button* button = nullptr;
    if (scene) collectButtons(*scene, name, button);
    if (!button) return false;
    const engine::Size& size = button->getContentSize();
    // The centre is taken in the button's own space and converted, so moved or scaled parents are
    // accounted for. The touch goes through the director, and true means that a tap was made, not
    // that the button received it.
    tapPoint(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    return true;
}

int SceneGameFixture::clicks() const {
    int count = 0;
    for (const auto& play : audio->plays())
        if (play.file == "Music/btn.mp3") ++count;
    return count;
}

int SceneGameFixture::noticesShowing(const std::string& text) const {
    int count = 0;
    // Looks at direct children only; labels nested deeper are not counted.
    for (const auto& child : screen->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child.get());
        if (label && label->getString() == text) ++count;
    }
    return count;
}

size_t SceneGameFixture::groupSize(int row, int col) const {
    return board().play.board().group(row * 10 + col).size();
}

int SceneGameFixture::storedInt(const char* key, int def) const {
    return engine::Store::shared().getInt(key, def);
}

std::optional<engine::Store::Value> SceneGameFixture::onDisk(const std::string& key) const {
    // Pending writes must finish first, or the file could still hold older values.
    engine::Store::shared().waitForWrites();
    std::ifstream file(engine::Store::shared().path());
    std::stringstream text;
    text << file.rdbuf();
    std::map<std::string, engine::Store::Value> values;
    if (!engine::Store::parse(text.str(), values)) return std::nullopt;
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool SceneGameFixture::loggedContaining(const std::string& part) const {
    for (const auto& line : logLines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace scenegame_test
