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
constexpr int kClaimMoves = 10;
constexpr int kClaimFsyncMs = 20;
const char* const kResumeCaption = "Stage :";
// The daily rewards of days 1 to 7, as the bonus pays them.
constexpr int kDailyRewards[] = {2, 3, 5, 6, 8, 9, 12};
// Noon of a chain's first claim day: after the earliest time the game takes, well before today.
constexpr long long kFirstClaimNoon = 1738411200;  // 2025-02-01 12:00 UTC
constexpr long long kDay = 86400;

int intOf(const StoreValues& values, const char* key, int fallback) {
    return valueOf<int32_t>(values, key).value_or(fallback);
}

// A claim run stores nothing of the bonus, or the day claimed with its stars: never one alone.
std::vector<std::string> claimProblems(const StoreValues& before, const StoreValues& after) {
    const int got = intOf(before, keys::DAILY_GOT_DAY, 0);
    const int reward = kDailyRewards[got > 6 || got < 0 ? 0 : got];
    const bool claimed = intOf(after, keys::DAILY_LAST_NETTIME, 0) != intOf(before, keys::DAILY_LAST_NETTIME, 0);
    const int added = intOf(after, keys::STAR_NUM, 0) - intOf(before, keys::STAR_NUM, 0);
    if (claimed && added != reward)
        return {"a claim of " + std::to_string(reward) + " stars is stored with " + std::to_string(added) + " stars added"};
    if (!claimed && added != 0) return {std::to_string(added) + " stars were added without a claim"};
    return {};
}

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
    if (!storeTemporaries(dataDir).empty()) problems.push_back("the next start left the killed run's temporary file");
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
    std::atomic<int> claimsStored{0};
    std::atomic<int> continuesStored{0};
    std::mutex mutex;
    std::vector<std::string> failures;

    void fail(const std::string& what) {
        std::lock_guard<std::mutex> lock(mutex);
        failures.push_back(what);
    }
};

// Puts losingBoard() in the stored game, as the stage's fresh board.
void storeLosingGame(const std::string& dataDir, StoreValues values) {
    values[keys::MAHJONG] = losingBoard();
    values[keys::CURRENT_SCORE] = intOf(values, keys::LAST_SCORE, 0);
    std::ofstream(dataDir + "/store.json", std::ios::trunc) << engine::Store::serialize(values);
}

// Claims run on a busy disk, so that a kill between two writes of one claim would have time to land.
std::vector<std::string> claimEnv(const TimeService* service) {
    if (!service) return {};
    std::vector<std::string> env = slowDisk(kClaimFsyncMs);
    env.push_back("LANTILO_TIME_URL=" + service->url());
    return env;
}

// Watches the store file until a claim shows in it (or the run ends, or `longest` has passed): a
// kill then lands right after the claim's first write, before any second one.
void waitForClaimOnDisk(const std::string& dataDir, const StoreValues& before, GameProcess& game, Clock::duration longest) {
    const int lastClaim = intOf(before, keys::DAILY_LAST_NETTIME, 0);
    for (const auto end = Clock::now() + longest; Clock::now() < end && game.running();) {
        const StoreFile now = readStoreFile(dataDir);
        if (now.present && !now.damaged && intOf(now.values, keys::DAILY_LAST_NETTIME, 0) != lastClaim) return;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// How long whole runs of each kind take: kill delays are drawn within them.
struct RunLengths {
    Clock::duration play{};
    Clock::duration claim{};
};

// One chain of runs on one data folder: each run plays from the state the last kill left. Every
// third run claims the daily bonus, on a new day each time and on a busy disk, changes the settings,
// and is killed as soon as the claim shows in the file; the others earn stars from videos first,
// and every third of all, when a game is stored, loses its stage at once and pays to continue.
void killChain(int worker, int kills, RunLengths lengths, KillTally& tally) {
    TempDir dir;
    std::mt19937 rng(1000 + worker);
    auto delayWithin = [&](Clock::duration length) {
        const long long us = std::chrono::duration_cast<std::chrono::microseconds>(length).count();
        return std::chrono::microseconds(std::uniform_int_distribution<long long>(0, us)(rng));
    };
    const std::string scriptFile = dir.path() + ".kill.script";
    const std::string logFile = dir.path() + ".kill.log";
    bool everStored = false;
    long long claimDay = 0;
    for (int round = 0, killed = 0; killed < kills; ++round) {
        const StoreFile before = readStoreFile(dir.path());
        PlayPlan plan;
        plan.continueStored = before.present && !before.damaged && before.values.count(keys::CAN_CONTINUE) &&
                              std::get<bool>(before.values.at(keys::CAN_CONTINUE));
        plan.earnStars = round % 3 != 1;
        plan.claimBonus = round % 3 == 1;
        plan.loseStage = round % 3 == 2 && plan.continueStored;
        if (plan.loseStage) storeLosingGame(dir.path(), before.values);
        plan.moves = plan.claimBonus ? kClaimMoves : kMovesPerRun;
        std::ofstream(scriptFile) << playScript(rng, plan);
        const std::string where = "worker " + std::to_string(worker) + " round " + std::to_string(round) + ": ";

        std::unique_ptr<TimeService> service;
        if (plan.claimBonus) service = std::make_unique<TimeService>(kFirstClaimNoon + kDay * claimDay++);
        const std::vector<std::string> env = claimEnv(service.get());
        GameProcess game(dir.path(), scriptFile, englishRun({"--seed", std::to_string(rng() % 100000)}), logFile, env);
        if (plan.claimBonus) {
            waitForClaimOnDisk(dir.path(), before.values, game, lengths.claim * 3);
        } else {
            std::this_thread::sleep_for(delayWithin(lengths.play));
        }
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
        // Paid: the stage lost (its number recorded) and the game still running on a new board.
        if (plan.loseStage && after.values.count(keys::LAST_STAGE) &&
            after.values.at(keys::CAN_CONTINUE) == engine::Store::Value(true) &&
            after.values.at(keys::MAHJONG) != engine::Store::Value(losingBoard()))
            ++tally.continuesStored;
        if (plan.claimBonus) {
            tally.claimsStored += intOf(after.values, keys::DAILY_LAST_NETTIME, 0) != intOf(before.values, keys::DAILY_LAST_NETTIME, 0);
            const std::vector<std::string> claim = claimProblems(before.values, after.values);
            problems.insert(problems.end(), claim.begin(), claim.end());
        }
        const std::vector<std::string> resumed = resumeProblems(dir.path(), after.values);
        problems.insert(problems.end(), resumed.begin(), resumed.end());
        if (!problems.empty())
            tally.fail(where + "after a kill:\n" + joined(problems) + "  store: " + text);
    }
    fs::remove(scriptFile);
    fs::remove(logFile);
}

// Plays a whole run of one kind unkilled on a fresh folder (or on what `prepare` leaves in it): how
// long it takes, and what it stored.
Clock::duration probeRun(const PlayPlan& plan, const std::vector<std::string>& env, StoreFile& stored,
                         const std::function<void(const std::string&)>& prepare = nullptr) {
    TempDir probe;
    if (prepare) prepare(probe.path());
    std::mt19937 rng(7);
    const std::string script = probe.path() + ".probe.script", log = probe.path() + ".probe.log";
    std::ofstream(script) << playScript(rng, plan);
    const auto start = Clock::now();
    GameProcess whole(probe.path(), script, englishRun({"--seed", "7"}), log, env);
    const int status = whole.wait();
    const Clock::duration length = Clock::now() - start;
    EXPECT_EQ(status, 0) << slurp(log);
    stored = readStoreFile(probe.path());
    EXPECT_TRUE(stored.present && !stored.damaged);
    EXPECT_TRUE(storeProblems(stored.values).empty()) << joined(storeProblems(stored.values));
    fs::remove(script);
    fs::remove(log);
    return length;
}

TEST(StoreDurability, KilledAtRandomMomentsTheStoreHoldsAFlushedStateThatResumes) {
    const int totalKills = envCount("LANTILO_KILLS", 200);
    const int workers = envCount("LANTILO_KILL_WORKERS", 8);

    // Whole runs unkilled set the range of the kill delays and show that the scripts reach what
    // they mean to: tools and settings used, the bonus claimed and both settings switched.
    RunLengths lengths;
    StoreFile played, claimed;
    lengths.play = probeRun({false, true, false, false, kMovesPerRun}, {}, played);
    EXPECT_LT(intOf(played.values, keys::STAR_NUM, 0), 12) << "no tool was paid for";
    EXPECT_TRUE(played.values.count(keys::IS_MUSIC_ON)) << "the settings were never reached";
    {
        TimeService service(kFirstClaimNoon);
        lengths.claim = probeRun({false, false, true, false, kClaimMoves}, claimEnv(&service), claimed);
    }
    EXPECT_EQ(intOf(claimed.values, keys::STAR_NUM, 0), kDailyRewards[0]);
    EXPECT_EQ(claimed.values.at(keys::IS_MUSIC_ON), engine::Store::Value(false));
    EXPECT_EQ(claimed.values.at(keys::IS_DOUBLE_CLICK), engine::Store::Value(false));
    StoreFile retried;
    probeRun({true, true, false, true, 0}, {}, retried, [](const std::string& dir) {
        ASSERT_EQ(runGame(dir, "wait 2\npress btnStart\nwait 4\n", englishRun()).status, 0);
        storeLosingGame(dir, readStoreFile(dir).values);
    });
    EXPECT_EQ(intOf(retried.values, keys::STAR_NUM, 0), 12 - 6) << "the continue was not paid";
    EXPECT_EQ(retried.values.at(keys::CAN_CONTINUE), engine::Store::Value(true));
    EXPECT_NE(retried.values.at(keys::MAHJONG), engine::Store::Value(losingBoard()));
    if (HasFailure()) return;

    KillTally tally;
    std::vector<std::thread> chains;
    for (int w = 0; w < workers; ++w)
        chains.emplace_back(killChain, w, (totalKills + workers - 1) / workers, lengths, std::ref(tally));
    for (auto& t : chains) t.join();

    std::cout << "kills: " << tally.kills << ", during a flush: " << tally.duringFlush
              << ", claims stored: " << tally.claimsStored << ", lost stages continued: " << tally.continuesStored
              << ", runs that ended before their kill: " << tally.finishedFirst << ", whole runs "
              << std::chrono::duration_cast<std::chrono::milliseconds>(lengths.play).count() << " ms (play), "
              << std::chrono::duration_cast<std::chrono::milliseconds>(lengths.claim).count() << " ms (claim)\n";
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
        GameProcess game(dir.path(), script, englishRun(), log, slowDisk(0, gate));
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
