// The store survives the game being killed at any moment, a full disk and a read-only folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app_run_helpers.h"
#include "platform/GameKeys.h"
#include "reliability_helpers.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMovesPerRun = 120;
const char* const kResumeCaption = "Stage :";

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "  " + l + "\n";
    return out;
}

// Resumes the stored game (or just starts, when there is none to resume) and reports what does
// not match the state that was stored before.
std::vector<std::string> resumeProblems(const std::string& dataDir, const StoreValues& stored) {
    std::vector<std::string> problems;
    auto running = stored.find(keys::CAN_CONTINUE);
    const bool inProgress = running != stored.end() && std::get<bool>(running->second);
    const std::string dumpFile = dataDir + ".resume.json";
    const std::string script = inProgress ? "wait 2\npress btnContinueEN\nwait 1\ndump " + dumpFile + "\n" : "wait 2\n";
    const GameRun run = runGame(dataDir, script, englishRun());
    if (run.status != 0) problems.push_back("the next start ended with status " + std::to_string(run.status) + ":\n" + run.log);
    if (run.log.find("store ") != std::string::npos && run.log.find("starting from defaults") != std::string::npos)
        problems.push_back("the next start found the store damaged:\n" + run.log);
    if (!inProgress || run.status != 0) return problems;

    const std::string board = std::get<std::string>(stored.at(keys::MAHJONG));
    const nlohmann::json dump = nlohmann::json::parse(slurp(dumpFile), nullptr, false);
    fs::remove(dumpFile);
    const std::string shown = boardInDump(dump);
    if (shown != board) problems.push_back("resumed board " + shown + " is not the stored " + board);
    const StoreFile after = readStoreFile(dataDir);
    auto kept = after.values.find(keys::MAHJONG);
    if (kept == after.values.end() || kept->second != engine::Store::Value(board))
        problems.push_back("resuming replaced the stored board");
    auto stage = stored.find(keys::CURRENT_STAGE);
    const std::string expectedStage = std::to_string(stage == stored.end() ? 1 : std::get<int32_t>(stage->second));
    const std::string shownStage = valueBesideCaption(dump, kResumeCaption);
    if (shownStage != expectedStage) problems.push_back("resumed stage shows '" + shownStage + "', stored " + expectedStage);
    return problems;
}

struct KillTally {
    std::atomic<int> kills{0};
    std::atomic<int> duringFlush{0};
    std::atomic<int> finishedFirst{0};
    std::mutex mutex;
    std::vector<std::string> failures;

    void fail(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex);
        failures.push_back(what);
    }
};

// One chain of runs on one data folder: each run plays from the state the last kill left.
void killChain(int worker, int kills, Clock::duration longestRun, KillTally& tally) {
    TempDir dir;
    std::mt19937 rng(1000 + worker);
    std::uniform_int_distribution<long long> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(longestRun).count());
    const std::string scriptFile = dir.path() + ".kill.script";
    const std::string logFile = dir.path() + ".kill.log";
    bool everStored = false;
    for (int round = 0, killed = 0; killed < kills; ++round) {
        const StoreFile before = readStoreFile(dir.path());
        const bool resumable = before.present && !before.damaged &&
                               before.values.count(keys::CAN_CONTINUE) &&
                               std::get<bool>(before.values.at(keys::CAN_CONTINUE));
        std::ofstream(scriptFile) << playScript(rng, resumable, round % 3 == 0, kMovesPerRun);
        const std::string where = "worker " + std::to_string(worker) + " round " + std::to_string(round) + ": ";

        GameProcess game(dir.path(), scriptFile, englishRun({"--seed", std::to_string(rng() % 100000)}), logFile);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        const bool wasKilled = game.kill();
        const int status = game.wait();
        if (!wasKilled && status != 0) tally.fail(where + "the run ended with status " + std::to_string(status) + ":\n" + slurp(logFile));
        if (wasKilled) {
            ++killed;
            ++tally.kills;
            if (!storeTemporaries(dir.path()).empty()) ++tally.duringFlush;
        } else {
            ++tally.finishedFirst;
        }

        const StoreFile after = readStoreFile(dir.path());
        if (!after.present) {
            if (everStored) tally.fail(where + "the store file is gone after a kill");
            continue;
        }
        everStored = true;
        if (after.damaged) {
            tally.fail(where + "the store file does not parse:\n" + slurp(dir.path() + "/store.json"));
            return;
        }
        const std::string text = slurp(dir.path() + "/store.json");
        std::vector<std::string> problems = storeProblems(after.values);
        const std::vector<std::string> resumed = resumeProblems(dir.path(), after.values);
        problems.insert(problems.end(), resumed.begin(), resumed.end());
        if (!problems.empty())
            tally.fail(where + "after a kill:\n" + joined(problems) + "  store: " + text);
    }
    fs::remove(scriptFile);
    fs::remove(logFile);
}

TEST(StoreDurability, KilledAtRandomMomentsTheStoreHoldsAFlushedStateThatResumes) {
    const int totalKills = envCount("LANTILO_KILLS", 200);
    const int workers = envCount("LANTILO_KILL_WORKERS", 8);

    // A whole run unkilled sets the range of the kill delays and proves the script plays through.
    TempDir probe;
    std::mt19937 rng(7);
    const std::string probeScript = probe.path() + ".probe.script";
    std::ofstream(probeScript) << playScript(rng, false, true, kMovesPerRun);
    const auto start = Clock::now();
    GameProcess whole(probe.path(), probeScript, englishRun({"--seed", "7"}), probe.path() + ".probe.log");
    ASSERT_EQ(whole.wait(), 0) << slurp(probe.path() + ".probe.log");
    const Clock::duration longestRun = Clock::now() - start;
    const StoreFile played = readStoreFile(probe.path());
    ASSERT_TRUE(played.present && !played.damaged);
    EXPECT_TRUE(storeProblems(played.values).empty()) << joined(storeProblems(played.values));
    fs::remove(probeScript);
    fs::remove(probe.path() + ".probe.log");

    KillTally tally;
    std::vector<std::thread> chains;
    for (int w = 0; w < workers; ++w)
        chains.emplace_back(killChain, w, (totalKills + workers - 1) / workers, longestRun, std::ref(tally));
    for (auto& t : chains) t.join();

    std::cout << "kills: " << tally.kills << ", during a flush: " << tally.duringFlush
              << ", runs that ended before their kill: " << tally.finishedFirst << ", longest run "
              << std::chrono::duration_cast<std::chrono::milliseconds>(longestRun).count() << " ms\n";
    std::string first;
    for (size_t i = 0; i < std::min<size_t>(3, tally.failures.size()); ++i) first += tally.failures[i] + "\n";
    EXPECT_TRUE(tally.failures.empty()) << tally.failures.size() << " failures, the first ones:\n" << first;
}

// A small tmpfs mounted over a folder for one test, unmounted at the end.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& folder) : folder_(folder) {
        fs::create_directories(folder);
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=128k,mode=0700") == 0) {
            mounted_ = true;
        } else {
            error_ = std::strerror(errno);
        }
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    bool makeReadOnly() { return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string error_;
};

// Fills the file system holding `folder` until a write fails for lack of space.
void fillUp(const std::string& folder) {
    std::FILE* filler = std::fopen((folder + "/filler").c_str(), "wb");
    ASSERT_NE(filler, nullptr);
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
}

std::string doubleTap(int cell) {
    const Point p = cellCentre(cell / 10, cell % 10);
    const std::string tap = "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    return tap + tap;
}

// When the store cannot be written, the game logs why, plays on from memory, and the file keeps
// the last state that was written.
TEST(StoreDurability, AFullDiskOrReadOnlyFolderKeepsTheOldFileAndTheGameGoesOn) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    struct Case {
        const char* name;
        std::function<bool(SmallDisk&, const std::string&)> spoil;
        const char* reason;
    } cases[] = {
        {"full disk", [](SmallDisk&, const std::string& dir) { fillUp(dir); return true; }, "No space left on device"},
        {"read-only folder", [](SmallDisk& disk, const std::string&) { return disk.makeReadOnly(); }, "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir outside;
        const std::string dataDir = outside.path() + "/data";
        SmallDisk disk(dataDir);
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << disk.error();

        GameRun first = runGame(dataDir, "wait 2\npress btnStart\nwait 4\n", englishRun({"--seed", "5"}));
        ASSERT_EQ(first.status, 0) << first.log;
        const std::string before = slurp(dataDir + "/store.json");
        const std::string board = readStore(dataDir).value("mahjong", "");
        const std::vector<int> group = firstGroup(board);
        ASSERT_GE(group.size(), 2u);
        ASSERT_TRUE(c.spoil(disk, dataDir));

        const std::string dumpFile = outside.path() + "/after.json";
        GameRun second = runGame(dataDir, "wait 2\npress btnContinueEN\nwait 1\n" + doubleTap(group[0]) +
                                              "wait 3\ndump " + dumpFile + "\n", englishRun());
        EXPECT_EQ(second.status, 0) << second.log;
        EXPECT_NE(second.log.find("store flush failed: cannot"), std::string::npos) << second.log;
        EXPECT_NE(second.log.find(c.reason), std::string::npos) << second.log;
        EXPECT_EQ(slurp(dataDir + "/store.json"), before);
        EXPECT_TRUE(storeTemporaries(dataDir).empty());
        const std::string shown = boardInDump(nlohmann::json::parse(slurp(dumpFile), nullptr, false));
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '9'),
                  std::count(board.begin(), board.end(), '9') + static_cast<long>(group.size()))
            << "the game went on with the move in memory";
    }
}

// Waits (up to a minute, for slow machines) until `done` holds.
template <typename Fn>
bool eventually(Fn done) {
    for (int i = 0; i < 6000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The game plays on while the disk holds its first write for as long as the test likes; however
// the run then ends (its script's end, SIGTERM, SIGINT), its last move reaches the store.
TEST(StoreDurability, TheLastMoveIsKeptWhileTheDiskHoldsItsWritesAndWhenTheRunIsStopped) {
    struct Case {
        const char* name;
        int signal;  // 0: the script ends by itself
    } cases[] = {{"the script's end", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(runGame(dir.path(), "wait 2\npress btnStart\nwait 4\n", englishRun({"--seed", "5"})).status, 0);
        const std::string before = slurp(dir.path() + "/store.json");
        const std::string board = readStore(dir.path()).value("mahjong", "");
        const std::vector<int> group = firstGroup(board);
        ASSERT_GE(group.size(), 2u);

        const std::string gate = dir.path() + ".gate", dump = dir.path() + ".dump.json";
        const std::string script = dir.path() + ".script", log = dir.path() + ".log";
        std::ofstream(script) << "wait 2\npress btnContinueEN\nwait 1\n" + doubleTap(group[0]) + "wait 1\ndump " + dump +
                                     "\n" + (c.signal ? "wait 86400\n" : "");
        GameProcess game(dir.path(), script, englishRun(), log,
                         {"LD_PRELOAD=" LANTILO_FSYNC_GATE_SHIM, "LANTILO_FSYNC_GATE=" + gate,
                          "ASAN_OPTIONS=verify_asan_link_order=0"});
        ASSERT_TRUE(eventually([&] { return fs::exists(dump); })) << slurp(log);
        // The move was played, and shown, while the disk still held the run's first write.
        EXPECT_TRUE(fs::exists(gate + ".held"));
        EXPECT_EQ(slurp(dir.path() + "/store.json"), before);
        const std::string shown = boardInDump(nlohmann::json::parse(slurp(dump), nullptr, false));
        EXPECT_NE(shown, board);

        if (c.signal) game.signal(c.signal);
        std::ofstream(gate) << "open";
        EXPECT_EQ(game.wait(), c.signal ? 128 + c.signal : 0) << slurp(log);
        EXPECT_EQ(readStore(dir.path()).value("mahjong", ""), shown) << slurp(log);
        EXPECT_TRUE(storeProblems(readStoreFile(dir.path()).values).empty());
        EXPECT_TRUE(storeTemporaries(dir.path()).empty());
        for (const auto& f : {gate, gate + ".held", dump, script, log}) fs::remove(f);
    }
}

// Runs the program with the file size limit at 0, as `ulimit -f 0` does, and SIGXFSZ at its
// default (which ends a process); its standard error goes through a pipe, which the limit spares.
GameRun runWithoutFileGrowth(const std::string& dataDir, const std::string& script) {
    const std::string scriptFile = dataDir + ".script";
    std::ofstream(scriptFile) << script;
    int err[2];
    if (pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit none{0, 0};
        setrlimit(RLIMIT_FSIZE, &none);
        signal(SIGXFSZ, SIG_DFL);
        dup2(err[1], 2);
        close(err[0]);
        std::vector<std::string> args = {LANTILO_BIN, "--headless", "--data-dir", dataDir, "--script", scriptFile};
        for (const auto& a : englishRun()) args.push_back(a);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(LANTILO_BIN, argv.data());
        _exit(127);
    }
    close(err[1]);
    GameRun run;
    char buffer[4096];
    for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) run.log.append(buffer, static_cast<size_t>(n));
    close(err[0]);
    int raw = 0;
    waitpid(pid, &raw, 0);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    fs::remove(scriptFile);
    return run;
}

// Under a file size limit of 0 every flush fails; the game says so as for a full disk and plays
// on, and what was stored before is kept.
TEST(StoreDurability, AFileSizeLimitIsReportedLikeAFullDiskAndTheGameGoesOn) {
    TempDir dir;
    GameRun fresh = runWithoutFileGrowth(dir.path(), "wait 2\npress btnStart\nwait 4\n");
    EXPECT_EQ(fresh.status, 0) << fresh.log;
    EXPECT_NE(fresh.log.find("store flush failed: cannot write " + dir.path() + "/store.json: File too large"),
              std::string::npos) << fresh.log;
    EXPECT_FALSE(fs::exists(dir.path() + "/store.json"));
    EXPECT_TRUE(storeTemporaries(dir.path()).empty());

    ASSERT_EQ(runGame(dir.path(), "wait 2\npress btnStart\nwait 4\n", englishRun({"--seed", "5"})).status, 0);
    const std::string before = slurp(dir.path() + "/store.json");
    const std::vector<int> group = firstGroup(readStore(dir.path()).value("mahjong", ""));
    ASSERT_GE(group.size(), 2u);
    GameRun limited = runWithoutFileGrowth(dir.path(), "wait 2\npress btnContinueEN\nwait 1\n" + doubleTap(group[0]) + "wait 2\n");
    EXPECT_EQ(limited.status, 0) << limited.log;
    EXPECT_NE(limited.log.find("File too large"), std::string::npos) << limited.log;
    EXPECT_EQ(slurp(dir.path() + "/store.json"), before);
    EXPECT_TRUE(storeTemporaries(dir.path()).empty());
}

}  // namespace
}  // namespace reliability
