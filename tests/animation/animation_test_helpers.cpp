// Shared fixture of the board animation tests (see animation_test_helpers.h).
#include "animation_test_helpers.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layout.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"

namespace fs = std::filesystem;

namespace anim_test {

namespace {

// Every picture has the tile's size, except the shield's picture, which is one transparent pixel
// as shipped.
class FixedImageInfo : public engine::ImageInfo {
public:
    std::optional<engine::Size> imageSize(const std::string& file) override {
        // Compares the file name alone, so the folder in front of it does not matter.
        if (fs::path(file).filename() == "space.png") return engine::Size(1.f, 1.f);
        return engine::Size(kTileWidth, kTileHeight);
    }
};

class FixedTextMetrics : public engine::TextMetrics {
public:
    // Makes label sizes independent of installed fonts. The width is half the font size per byte,
    // not per character: "+100" at size 40 measures 80 by 40, and a Chinese character of three
    // UTF-8 bytes measures 60 at the same size.
    engine::Size measure(const std::string& utf8, const std::string&, float fontSize) override {
        return {0.5f * fontSize * static_cast<float>(utf8.size()), fontSize};
    }
};

// A layout whose timeline scales its one child over `frames` frames; the root keeps the scale the
// game gives it.
std::string effectLayout(int frames) {
    // The frame count goes in twice, as the duration and as the last key, so the scaling ends
    // exactly with the timeline. At 60 frames per second, 30 frames last half a second.
    return R"({"format": "lantilo-layout", "version": 1,
  "root": {"type": "node", "name": "root", "children": [{"type": "node", "name": "spark"}]},
  "timeline": {"fps": 60, "duration": )" +
           std::to_string(frames) + R"(, "loopStart": 0, "tracks": [
    {"node": "spark", "property": "scale", "keys": [{"frame": 0, "value": [1, 1]}, {"frame": )" +
           std::to_string(frames) + R"(, "value": [1.2, 1.2]}]}]}})";
}

// Creates the parent folders first, since opening a stream does not. The stream is a temporary, so
// the file is flushed and closed when the statement ends and can be read right after.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Asset folder of the fixture: three small effect layouts, so that the tests do not depend on the
// shipped artwork (pictures need no file: the fixed image sizes answer for any name).
struct FixtureAssets {
    // The process id gives test processes running side by side a folder each, so one does not
    // delete the files another is still reading.
    fs::path dir = fs::temp_directory_path() / ("lantilo-anim-test-" + std::to_string(::getpid()));
    FixtureAssets() {
        writeFile(dir / "mahjongclear_Animation/mahjongclear_Animation.csb", effectLayout(kClearEffectFrames));
        writeFile(dir / "flashbomb_Animation/flashbomb_Animation.csb", effectLayout(kFireworkFrames));
        writeFile(dir / "hammer_Animation/hammer_Animation.csb", effectLayout(30));
    }
    ~FixtureAssets() {
        std::error_code ignored;
        // The overload with an error code does not report a failed removal by throwing, which from
        // a destructor would end the program.
        fs::remove_all(dir, ignored);
    }
};

// The folder is written on the first call, shared by the tests of the process and removed when the
// process exits. The returned reference stays valid until then.
const fs::path& fixtureAssets() {
    static const FixtureAssets assets;
    return assets.dir;
}

}  // namespace

// Gives the centre of a cell, not its corner. Row 0 is the lowest, with its bottom edge at y =
// 100, and rows go upwards; column 2 has its centre at 2.5 tile widths.
engine::Vec2 cellPosition(int row, int col) {
    return {kTileWidth / 2 + kTileWidth * static_cast<float>(col),
            100.f + kTileHeight / 2 + kTileHeight * static_cast<float>(row)};
}

// The engine's services are shared by the whole process, so whatever an earlier test may have
// changed is set again here: screen size, assets, layout cache, store, random streams and audio.
// The frame has the design size, so layout units and frame units match.
void AnimationFixture::SetUp() {
    engine::Director& director = engine::Director::shared();
    director.reset();
    director.setDesignResolution(750.f, 1334.f);
    director.setFrameSize(750.f, 1334.f);
    engine::Resources::shared().setSearchPaths({fixtureAssets().string()});
    engine::Resources::shared().setImageInfo(std::make_shared<FixedImageInfo>());
    engine::Resources::shared().setTextMetrics(std::make_shared<FixedTextMetrics>());
    // A layout cached by an earlier test would otherwise be used in place of the fixture's own.
    engine::Layout::clearCache();
    engine::Store::shared().resetInMemory();
    // A fixed seed gives a test the same random choices in each run.
    engine::Random::seedStreams(7);
    audio = std::make_shared<engine::RecordingAudio>();
    engine::Audio::setShared(audio);
    AnimationController::setMainMenuSceneFactory(nullptr);
}

// Takes this test's factory, scene and recorder out of the shared services, so the next test does
// not call or play into them.
void AnimationFixture::TearDown() {
    AnimationController::setMainMenuSceneFactory(nullptr);
    engine::Director::shared().reset();
    engine::Audio::setShared(std::make_shared<engine::NullAudio>());
}

// The language is stored before the controller is created, so it is there whenever the controller
// reads it. The controller sits at order 1, above the tiles at 0. The grid starts full of dead,
// hidden records of kind 9, so no cell is null and fillGrid has something to replace. One frame
// has already been stepped, so tests should measure time from now() rather than from zero.
void AnimationFixture::build(int language, const std::string& languageStr) {
    engine::Store::shared().setInt(keys::LANGUAGE_INT, language);
    engine::Store::shared().setString(keys::LANGUAGE_STR, languageStr);
    scene = engine::Scene::create();
    layer = engine::Layer::create();
    scene->addChild(layer);
    boardNode = engine::Node::create();
    layer->addChild(boardNode);
    ctrl = AnimationController::create();
    boardNode->addChild(ctrl, 1);
    engine::Director::shared().runWithScene(scene);
    engine::Director::shared().step(kFrame);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) grid[row][col] = makeRecord(row, col, false, false, 9);
}

// The callback runs after each step and so sees the state that frame produced. An empty callback
// is allowed, and a count of zero or less does nothing.
void AnimationFixture::stepFrames(int frames, const std::function<void()>& each) {
    for (int i = 0; i < frames; ++i) {
        engine::Director::shared().step(kFrame);
        if (each) each();
    }
}

// The goal is counted from a given start, so several calls with the same start do not add up their
// rounding. A goal already passed steps no frame.
void AnimationFixture::advanceTo(double seconds, double since, const std::function<void()>& each) {
    const double end = since + seconds;
    // Half a frame of slack keeps the rounding of summed frame times from adding or losing a frame.
    while (now() + kFrame / 2 < end) stepFrames(1, each);
}

void AnimationFixture::advance(double seconds, const std::function<void()>& each) {
    advanceTo(seconds, now(), each);
}

double AnimationFixture::now() const { return engine::Director::shared().elapsed(); }

// Alive and visible are separate, so a test can build a live tile that is still hidden. The record
// and the board share the picture.
MahjongPtr AnimationFixture::makeRecord(int row, int col, bool alive, bool visible, int kind) {
    engine::SpritePtr picture = engine::Sprite::create("tile.png");
    picture->setPosition(cellPosition(row, col));
    picture->setVisible(visible);
    boardNode->addChild(picture, 0);
    return std::make_shared<Mahjong>(picture, kind, row, col, alive);
}

// Needs build first, since it replaces existing records. Live tiles get kind (row + col) % 5, so
// direct neighbours differ: cell (3, 4) has kind 2 and (3, 5) has kind 3. Dead cells are hidden
// and get kind 9.
void AnimationFixture::fillGrid(const std::function<bool(int, int)>& alive) {
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 10; ++col) {
            // The board holds the picture too, so replacing the record alone would leave the old
            // tile on it.
            grid[row][col]->sprite->removeFromParent();
            const bool live = alive(row, col);
            grid[row][col] = makeRecord(row, col, live, live, live ? (row + col) % 5 : 9);
        }
    }
}

// Matches the whole name and keeps the recorder's order.
std::vector<engine::RecordingAudio::Play> AnimationFixture::playsOf(const std::string& file) const {
    std::vector<engine::RecordingAudio::Play> out;
    for (const auto& p : audio->plays())
        if (p.file == file) out.push_back(p);
    return out;
}

// For numbered or varied sounds. Searching backwards from position 0 can match at the start alone,
// so the prefix elsewhere in a name does not count; an empty prefix matches every play.
std::vector<engine::RecordingAudio::Play> AnimationFixture::playsStartingWith(const std::string& prefix) const {
    std::vector<engine::RecordingAudio::Play> out;
    for (const auto& p : audio->plays())
        if (p.file.rfind(prefix, 0) == 0) out.push_back(p);
    return out;
}

float AnimationFixture::width() const { return engine::Director::shared().getVisibleSize().width; }
float AnimationFixture::height() const { return engine::Director::shared().getVisibleSize().height; }

// Looks at direct children only, not deeper, and keeps their order. The parent must not be null.
std::vector<engine::NodePtr> childrenOfKind(const engine::NodePtr& parent, const std::string& kind) {
    std::vector<engine::NodePtr> out;
    for (const auto& c : parent->getChildren())
        if (kind == c->kind()) out.push_back(c);
    return out;
}

// The static cast is unchecked and relies on nodes of kind "label" being engine::Label objects.
std::vector<engine::LabelPtr> labelsOf(const engine::NodePtr& parent) {
    std::vector<engine::LabelPtr> out;
    for (const auto& c : childrenOfKind(parent, "label"))
        out.push_back(std::static_pointer_cast<engine::Label>(c));
    return out;
}

}  // namespace anim_test
