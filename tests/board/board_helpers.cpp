// Test fixture for the board rules: a headless scene holding a real manager, boards from pictures.
#include "tests/board/board_helpers.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <unistd.h>

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"

namespace boardtest {
namespace {

// Every picture is one tile in size, whatever the file.
class FixedImageInfo : public engine::ImageInfo {
public:
    // The path is ignored and a size is given for any name, so layout in the tests doesn't depend
    // on the picture files.
    std::optional<engine::Size> imageSize(const std::string&) override {
        return engine::Size{kTileWidth, kTileHeight};
    }
};

}  // namespace

// Changes the store only; a manager already on screen keeps its board until initMahjongs runs, as
// build does.
void storeBoard(const Picture& picture) {
    engine::Store::shared().setString(keys::MAHJONG, textFromPicture(picture));
    engine::Store::shared().flush();
}

// Keeps the order of the list, and vectors compare in order, so expected lists must name cells in
// that order. Entries must not be null.
std::vector<Cell> cellsOf(const MahjongList& list) {
    std::vector<Cell> cells;
    for (const auto& m : list) cells.push_back({m->row, m->col});
    return cells;
}

std::vector<Move> movesOf(const MahjongList& list) {
    std::vector<Move> moves;
    for (const auto& m : list) moves.push_back({m->row, m->col, m->moveCount});
    return moves;
}

// GoogleTest finds PrintTo through the namespace of its argument, so these must stay in boardtest
// beside Cell and Move. Failures then read (3,4) instead of raw bytes.
void PrintTo(const Cell& c, std::ostream* os) { *os << "(" << c.row << "," << c.col << ")"; }
void PrintTo(const Move& m, std::ostream* os) {
    *os << "(" << m.row << "," << m.col << " by " << m.moveCount << ")";
}

::testing::AssertionResult boardInvariantsHold(const MahjongManager& manager) {
    // Columns are walked left to right and rows from the bottom, row 0, upwards. A live tile above
    // a dead one breaks gravity: dead at 1,4 and live at 2,4 reports 2,4. A live tile to the right
    // of an empty column breaks packing.
    bool emptyColumnSeen = false;
    for (int col = 0; col < 10; ++col) {
        bool gapSeen = false;
        for (int row = 0; row < 10; ++row) {
            const MahjongPtr& m = manager.board[row][col];
            if (!m) return ::testing::AssertionFailure() << "null cell at " << row << "," << col;
            // Each record carries its own row and column, which must be updated whenever it moves
            // in the grid.
            if (m->row != row || m->col != col)
                return ::testing::AssertionFailure() << "record of " << m->row << "," << m->col
                                                     << " sits in " << row << "," << col;
            if (m->isAlive && gapSeen)
                return ::testing::AssertionFailure() << "gravity broken at " << row << "," << col;
            if (m->isAlive && emptyColumnSeen)
                return ::testing::AssertionFailure() << "packing broken at " << row << "," << col;
            if (!m->isAlive) gapSeen = true;
        }
        // Row 0 alone decides, because the gravity check has just shown that nothing lives above a
        // dead bottom cell. Set after the inner loop, so it applies only to the columns further
        // right.
        if (!manager.board[0][col]->isAlive) emptyColumnSeen = true;
    }
    return ::testing::AssertionSuccess();
}

void BoardFixture::SetUp() {
    // The process id keeps test programs running at the same time out of each other's folders.
    workDir = std::filesystem::temp_directory_path() / ("lantilo-board-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(workDir);

    // The sink holds a pointer to this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    engine::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    engine::setLogLevel(engine::LogLevel::Debug);  // these tests read routine lines too
    resetStore();
    // A fixed seed makes the random streams start the same way in each test.
    engine::Random::seedStreams(20240611);
    auto& resources = engine::Resources::shared();
    resources.setSearchPaths({LANTILO_TEST_SOURCE_DIR "/../res"});
    resources.setImageInfo(std::make_shared<FixedImageInfo>());
    audio = std::make_shared<engine::RecordingAudio>();
    engine::Audio::setShared(audio);

    auto& director = engine::Director::shared();
    director.reset();
    director.setDesignResolution(750.f, 1334.f);
    // The frame equals the design size, so one design unit is one pixel.
    director.setFrameSize(750.f, 1334.f);

    scene = engine::Scene::create();
    layer = engine::Layer::create();
    scene->addChild(layer);
    director.runWithScene(scene);
    scoreLabel = engine::Label::create("", "FZJZJT.ttf", 40.f);
    stageLabel = engine::Label::create("", "FZJZJT.ttf", 40.f);
    targetLabel = engine::Label::create("", "FZJZJT.ttf", 40.f);
    scoreLabel->setPosition(100.f, 1200.f);
    layerContinue = engine::Node::create();
    layerContinue->setVisible(false);
    for (const auto& node : {engine::NodePtr(scoreLabel), engine::NodePtr(stageLabel),
                             engine::NodePtr(targetLabel), layerContinue})
        layer->addChild(node);
    // The manager is given the layer as a raw pointer; the fixture's own layer member keeps it
    // alive.
    manager = MahjongManager::create(layer.get(), scoreLabel, stageLabel, targetLabel, layerContinue);
    layer->addChild(manager);
    director.step(0.0);  // enters the scene, so that actions run
}

void BoardFixture::TearDown() {
    manager.reset();
    engine::Director::shared().reset();
    engine::Store::shared().resetInMemory();
    engine::Audio::setShared(std::make_shared<engine::NullAudio>());
    engine::setLogSink(nullptr);
    engine::setLogLevel(engine::LogLevel::Warning);
    // With an error code remove_all reports trouble instead of throwing, so a folder that can't be
    // deleted doesn't fail the test.
    std::error_code ignored;
    std::filesystem::remove_all(workDir, ignored);
}

void BoardFixture::resetStore() {
    auto& store = engine::Store::shared();
    // Memory is emptied and the old folder deleted before open, so that open finds no values of an
    // earlier test to load.
    store.resetInMemory();
    std::error_code ignored;
    std::filesystem::remove_all(workDir / "data", ignored);
    store.open((workDir / "data").string());
}

::testing::AssertionResult BoardFixture::storeIsFlushed() const {
    // Waits for writes already under way, so only values that were never flushed count as a
    // difference.
    engine::Store::shared().waitForWrites();
    const auto& store = engine::Store::shared();
    std::ifstream in(store.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::map<std::string, engine::Store::Value> onDisk;
    if (!engine::Store::parse(text, onDisk)) return ::testing::AssertionFailure() << "unreadable store file";
    if (onDisk != store.values()) return ::testing::AssertionFailure() << "store file lags behind memory";
    return ::testing::AssertionSuccess();
}

void BoardFixture::build(const Picture& picture, bool isNewStage) {
    // The picture has to be in the store first, because initMahjongs takes the board from there.
    storeBoard(picture);
    manager->initMahjongs(isNewStage);
}

void BoardFixture::advance(double seconds) {
    // Rounds to the nearest whole frame: 15 s is 900 frames, and 0.02 s is 1.
    const long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) engine::Director::shared().step(kFrame);
}

double BoardFixture::timeUntil(const std::function<bool()>& done, double limit) {
    const long frames = std::lround(limit / kFrame);
    // Steps before it asks, so the shortest answer is one frame, 1/60 s, even if the condition
    // held at the call. That also keeps real answers apart from the -1 below.
    for (long i = 1; i <= frames; ++i) {
        engine::Director::shared().step(kFrame);
        if (done()) return static_cast<double>(i) * kFrame;
    }
    return -1.0;
}

// A fixed 15 s of virtual time, with no check that the scene is idle; anything made to last longer
// needs its own advance.
void BoardFixture::settle() { advance(15.0); }

bool BoardFixture::tap(int row, int col) {
    // Only a tap that clears counts as true; a first tap in double-tap mode gives false.
    return manager->tapCell(manager->play.board().liveCellAt(row, col)).kind == rules::Tap::Kind::Cleared;
}

void BoardFixture::clearGroupAt(int row, int col) {
    // The second tap is made only if the first didn't clear, so this works in either tap mode and
    // never taps the board left by a clear. It reports nothing if neither tap clears.
    if (!tap(row, col)) tap(row, col);
}

void BoardFixture::hammerAt(int row, int col) {
    auto& store = engine::Store::shared();
    // Adds one to the stars already there, so a test's own count isn't overwritten.
    store.setInt(keys::STAR_NUM, store.getInt(keys::STAR_NUM, 0) + 1);
    store.flush();
    // A failed ASSERT leaves this helper only; the calling test carries on.
    ASSERT_EQ(manager->pressHammer().kind, rules::HammerPress::Kind::Armed);
    ASSERT_TRUE(tap(row, col));
}

rules::Board BoardFixture::shuffledWith(const Picture& picture, uint64_t seed) {
    // The result is dereferenced unchecked, so the picture must be a valid board. This board is
    // separate from the manager's, which stays as it is.
    rules::Board board = *rules::Board::fromText(textFromPicture(picture));
    engine::Random stream(seed);
    rules::RandomFrom<engine::Random> draws(stream);
    board.shuffle(draws);
    return board;
}

uint64_t BoardFixture::seedWhoseShuffleLeavesNoPair(const Picture& picture) {
    // Counting up from 1 gives the same seed on each run. There is no upper limit, so the picture
    // must be one that some shuffle can leave without a move; a full board of one colour would
    // loop forever.
    for (uint64_t seed = 1;; ++seed)
        if (!shuffledWith(picture, seed).hasMove()) return seed;
}

std::string BoardFixture::storedText() const {
    // Reads the value in memory, which may be ahead of the file; storeIsFlushed compares the two.
    return engine::Store::shared().getString(keys::MAHJONG, "");
}

int BoardFixture::storedInt(const char* key, int def) const { return engine::Store::shared().getInt(key, def); }

bool BoardFixture::hasLogLine(const std::string& line) const {
    // The whole line must match; for a line with a varying end use countLogLinesStartingWith.
    return std::find(logLines.begin(), logLines.end(), line) != logLines.end();
}

int BoardFixture::countLogLinesStartingWith(const std::string& prefix) const {
    return static_cast<int>(std::count_if(logLines.begin(), logLines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

std::vector<double> BoardFixture::effectTimes(const std::string& file) const {
    // Times stay in the order the sounds were played, and the list is empty if the file never was.
    std::vector<double> times;
    for (const auto& play : audio->plays())
        if (play.file == file) times.push_back(play.time);
    return times;
}

}  // namespace boardtest
