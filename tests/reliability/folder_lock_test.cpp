// One copy of the game per data folder: a second copy says so in one line, exits 1 and leaves the
// store alone, however many start at once; the folder is free again when the holder ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app_run_helpers.h"
#include "reliability_helpers.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

// Whether some process holds the folder's lock now.
bool folderTaken(const std::string& dataDir) {
    const int fd = ::open((dataDir + "/store.lock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return taken;
}

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class FolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(longScript) << "wait 86400\n";
        ASSERT_EQ(
            runGame(dir.path(), "wait 2\npress btnStart\nwait 4\n", englishRun({"--seed", "3"}))
                .status,
            0);
        stored = slurp(dir.path() + "/store.json");
    }
    void TearDown() override { fs::remove(longScript); }
    std::unique_ptr<GameProcess> start(const std::string& dataDir, const std::string& log) {
        return std::make_unique<GameProcess>(dataDir, longScript, englishRun(), log);
    }
    std::string refusal(const std::string& dataDir) const {
        return "lantilo: the game is already running with the data folder " + dataDir + "\n";
    }
    TempDir dir;
    std::string longScript = dir.path() + ".long.script";
    std::string stored;
};

// The folder is held here as another copy of the game holds it (a game that holds it writes the
// store itself, which would blur what the second copy did).
TEST_F(FolderLockTest, ASecondCopySaysSoInOneLineAndLeavesTheStoreAlone) {
    const int held = ::open((dir.path() + "/store.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::vector<std::string> files = namesIn(dir.path());

    // The same folder by another spelling is the same folder.
    const std::string link = dir.path() + ".link";
    fs::create_directory_symlink(dir.path(), link);
    for (const std::string& spelling : {dir.path(), dir.path() + "/.", link}) {
        SCOPED_TRACE(spelling);
        const GameRun second = runGame(spelling, "wait 2\npress btnStart\nwait 4\n", englishRun());
        EXPECT_EQ(second.status, 1);
        EXPECT_EQ(second.log, refusal(spelling));
        EXPECT_EQ(slurp(dir.path() + "/store.json"), stored);
        EXPECT_EQ(namesIn(dir.path()), files);
    }
    fs::remove(link);
    ::close(held);
}

// However abruptly a copy ends, the folder is free again.
TEST_F(FolderLockTest, AKilledCopyFreesTheFolder) {
    const std::string holderLog = dir.path() + ".holder.log";
    auto holder = start(dir.path(), holderLog);
    ASSERT_TRUE(eventually([&] { return folderTaken(dir.path()); })) << slurp(holderLog);
    EXPECT_EQ(runGame(dir.path(), "wait 2\n", englishRun()).status, 1);
    ASSERT_TRUE(holder->kill());
    holder->wait();
    EXPECT_EQ(runGame(dir.path(), "wait 2\n", englishRun()).status, 0);
    fs::remove(holderLog);
}

TEST_F(FolderLockTest, OfFourCopiesStartedAtOnceExactlyOneRuns) {
    std::vector<std::unique_ptr<GameProcess>> copies;
    std::vector<std::string> logs;
    for (int i = 0; i < 4; ++i) {
        logs.push_back(dir.path() + ".copy" + std::to_string(i) + ".log");
        copies.push_back(start(dir.path(), logs.back()));
    }
    // The three that lose end at once; the one that won plays on until it is stopped.
    auto ended = [&] {
        int n = 0;
        for (auto& c : copies) n += c->running() ? 0 : 1;
        return n;
    };
    ASSERT_TRUE(eventually([&] { return ended() == 3; }));
    int refused = 0;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (copies[i]->running()) {
            EXPECT_TRUE(copies[i]->kill());
            copies[i]->wait();
            continue;
        }
        EXPECT_EQ(copies[i]->wait(), 1);
        EXPECT_EQ(slurp(logs[i]), refusal(dir.path()));
        ++refused;
    }
    EXPECT_EQ(refused, 3);
    const StoreFile after = readStoreFile(dir.path());
    EXPECT_TRUE(after.present && !after.damaged);
    for (const auto& log : logs) fs::remove(log);
}

}  // namespace
}  // namespace reliability
