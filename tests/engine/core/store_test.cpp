// The key-value store: typed values with defaults, the file format, damaged files, failed flushes,
// and durability when the writing process is killed at any moment.
#include "engine/core/Store.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "core_test_helpers.h"
#include "engine/core/Actions.h"
#include "engine/core/Log.h"

using namespace engine;
using enginetest::CoreTest;

namespace {

class StoreTest : public CoreTest {
protected:
    std::string dir;
    Store store;
    void SetUp() override {
        CoreTest::SetUp();
        char tmpl[] = "/tmp/lantilo-store-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        CoreTest::TearDown();
    }
    std::string file() const { return dir + "/store.json"; }
    std::string read(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    void write(const std::string& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The names in `folder` that start with `prefix`, sorted.
    static std::vector<std::string> namesStarting(const std::string& folder,
                                                  const std::string& prefix) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // A flush and the wait for its write: whether the file now holds the values.
    static bool flushToDisk(Store& s) {
        const bool queued = s.flush();
        return s.waitForWrites() && queued;
    }
    std::vector<std::string> temporaries() const { return namesStarting(dir, "store.json.tmp"); }
    std::vector<std::string> damagedCopies(const std::string& folder) const {
        return namesStarting(folder, "store.json.damaged-");
    }
};

// Writes to files fail for the life of this object, as under `ulimit -f 0`.
class NoFileGrowth {
public:
    NoFileGrowth() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileGrowth() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, savedSignal_);
    }

private:
    rlimit saved_{};
    sighandler_t savedSignal_ = SIG_DFL;
};

TEST_F(StoreTest, TypedReadsFallBackToTheirDefaults) {
    store.open(dir);
    EXPECT_EQ(store.getInt("missing", 7), 7);
    EXPECT_EQ(store.getBool("missing", true), true);
    EXPECT_EQ(store.getString("missing", "dflt"), "dflt");
    store.setInt("n", -5);
    store.setBool("b", false);
    store.setString("s", "text");
    EXPECT_EQ(store.getInt("n", 0), -5);
    EXPECT_EQ(store.getBool("b", true), false);
    EXPECT_EQ(store.getString("s", ""), "text");
    // A key of another type reads as the default.
    EXPECT_EQ(store.getInt("s", 3), 3);
    EXPECT_EQ(store.getString("n", "x"), "x");
    EXPECT_EQ(store.getBool("n", true), true);
    store.setBool("n", true);  // a write may change a key's type
    EXPECT_TRUE(store.getBool("n", false));
    EXPECT_TRUE(store.has("n"));
    EXPECT_FALSE(store.has("zzz"));
    EXPECT_TRUE(logs().empty());
}

TEST_F(StoreTest, FlushWritesSortedCompactJsonThatReopens) {
    store.open(dir + "/nested/folder");  // created on open
    store.setInt("zeta", INT32_MIN);
    store.setInt("alpha", INT32_MAX);
    store.setBool("mid", true);
    store.setString("text", "中文 \"quoted\"\n");
    ASSERT_TRUE(flushToDisk(store));
    EXPECT_EQ(store.flushCount(), 1u);
    const std::string written = read(dir + "/nested/folder/store.json");
    EXPECT_EQ(written.back(), '\n');
    EXPECT_EQ(written.find('\n'), written.size() - 1);  // one line: compact
    EXPECT_LT(written.find("\"alpha\""), written.find("\"mid\""));
    EXPECT_LT(written.find("\"text\""), written.find("\"zeta\""));
    struct stat st {};
    ASSERT_EQ(stat((dir + "/nested/folder/store.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Store again;
    again.open(dir + "/nested/folder");
    EXPECT_EQ(again.values(), store.values());
    EXPECT_TRUE(namesStarting(dir + "/nested/folder", "store.json.tmp").empty());
}

// Anything at store.json that is not a store, whatever it is, is set aside whole and play starts
// from defaults; nothing hangs on a FIFO or reads a device without end.
TEST_F(StoreTest, DamagedFilesAreSetAsideWholeAndReported) {
    const std::string oversize = "{\"a\":\"" + std::string(1 << 20, 'x') + "\"}";
    struct Case {
        const char* name;
        std::function<bool(const std::string& path)> make;  // false: cannot be made here
        std::string text;                                   // what a regular file held
    };
    auto text = [&](const std::string& t) {
        return [this, t](const std::string& path) {
            write(path, t);
            return true;
        };
    };
    const std::vector<Case> cases = {
        {"not json", text("{\"a\": 1"), "{\"a\": 1"},
        {"empty", text(""), ""},
        {"an array", text("[1, 2]"), "[1, 2]"},
        {"a float", text(R"({"a": 1.5})"), R"({"a": 1.5})"},
        {"a nested object", text(R"({"a": {"b": 1}})"), R"({"a": {"b": 1}})"},
        {"null", text(R"({"a": null})"), R"({"a": null})"},
        {"too big a number", text(R"({"a": 2147483648})"), R"({"a": 2147483648})"},
        {"too small a number", text(R"({"a": -2147483649})"), R"({"a": -2147483649})"},
        {"over 1 MB", text(oversize), oversize},
        {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }, ""},
        {"a link to /dev/zero",
         [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }, ""},
        {"a link to a good store",
         [this](const std::string& p) {
             write(dir + "/elsewhere.json", R"({"a": 7})");
             return symlink((dir + "/elsewhere.json").c_str(), p.c_str()) == 0;
         },
         ""},
        {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }, ""},
        {"a device",
         [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0; },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = dir + "/" + std::to_string(&c - cases.data());
        std::filesystem::create_directory(folder);
        const std::string path = folder + "/store.json";
        if (!c.make(path)) {
            std::cout << "skipped '" << c.name << "': cannot make one here ("
                      << std::strerror(errno) << ")\n";
            continue;
        }
        struct stat made {};
        ASSERT_EQ(lstat(path.c_str(), &made), 0);
        const size_t before = logs().size();
        store.open(folder);
        EXPECT_TRUE(store.values().empty());
        struct stat gone {};
        EXPECT_NE(lstat(path.c_str(), &gone), 0) << "store.json is still there";
        const std::vector<std::string> copies = damagedCopies(folder);
        ASSERT_EQ(copies.size(), 1u);
        const std::string copy = folder + "/" + copies[0];
        struct stat kept {};
        ASSERT_EQ(lstat(copy.c_str(), &kept), 0);
        EXPECT_EQ(kept.st_ino, made.st_ino) << "the damaged copy is the very file";
        if (S_ISREG(made.st_mode)) {
            EXPECT_EQ(read(copy), c.text);
        }
        ASSERT_EQ(logs().size(), before + 1);
        EXPECT_NE(logs().back().find("kept as " + copy), std::string::npos) << logs().back();
        // The game goes on and its next flush makes a good file again.
        store.setInt("a", 1);
        ASSERT_TRUE(flushToDisk(store));
        Store again;
        again.open(folder);
        EXPECT_EQ(again.getInt("a", 0), 1);
    }
    // The largest and smallest int32 are not damage.
    std::map<std::string, Store::Value> values;
    EXPECT_TRUE(Store::parse(R"({"a": 2147483647, "b": -2147483648, "c": false})", values));
    EXPECT_EQ(std::get<int32_t>(values["b"]), INT32_MIN);
}

// Every damage keeps its own copy, named by its time; only the five newest stay. A copy from an
// older version of the game (store.json.damaged) is never touched.
TEST_F(StoreTest, EachDamagedFileKeepsItsOwnCopyUpToTheNewestFive) {
    write(file() + ".damaged", "from an older version");
    for (int i = 1; i <= 7; ++i) {
        write(file(), "damage " + std::to_string(i));
        store.open(dir);
        ASSERT_FALSE(std::filesystem::exists(file()));
    }
    const std::vector<std::string> copies = damagedCopies(dir);
    ASSERT_EQ(copies.size(), 5u);
    std::set<std::string> held;
    for (const auto& name : copies) {
        EXPECT_TRUE(
            std::regex_match(name, std::regex(R"(store\.json\.damaged-\d{8}-\d{6}(-\d+)?)")))
            << name;
        held.insert(read(dir + "/" + name));
    }
    EXPECT_EQ(held,
              (std::set<std::string>{"damage 3", "damage 4", "damage 5", "damage 6", "damage 7"}));
    EXPECT_EQ(read(file() + ".damaged"), "from an older version");
    EXPECT_NE(logs().back().find("the oldest copy"), std::string::npos) << logs().back();
}

// A store the game may not read is not damaged: it stays where it is, untouched, the game says so
// and saves nothing over it. Run as an unprivileged user, since root reads any file.
TEST_F(StoreTest, AStoreThatCannotBeReadIsKeptAndNeverWritten) {
    const std::string stored = R"({"STAR_NUM":40})";
    write(file(), stored);
    ASSERT_EQ(chmod(file().c_str(), 0), 0);
    const uid_t nobody = 65534;
    if (geteuid() == 0) {
        ASSERT_EQ(chown(dir.c_str(), nobody, nobody), 0);
    }
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(3);
        std::string lines;
        engine::setLogSink([&](const std::string& line) { lines += line + "\n"; });
        Store s;
        s.open(dir);
        s.setInt("STAR_NUM", 0);
        const bool flushed = s.flush();
        lines += std::string("values ") + (s.values().size() == 1 ? "1" : "other") + ", flushed " +
                 (flushed ? "yes" : "no") + "\n";
        if (::write(report[1], lines.data(), lines.size()) < 0) _exit(4);
        _exit(0);
    }
    close(report[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(said, "store " + file() +
                        ": cannot read it (Permission denied); playing without saving, the file "
                        "is left as it is\nvalues 1, flushed no\n");
    ASSERT_EQ(chmod(file().c_str(), 0600), 0);
    EXPECT_EQ(read(file()), stored);
    EXPECT_TRUE(damagedCopies(dir).empty());
    EXPECT_TRUE(temporaries().empty());
}

// Another user who can write the folder plants links where the store writes; nothing written
// follows them.
TEST_F(StoreTest, LinksPlantedInTheFolderAreNeverWrittenThrough) {
    const std::string victim = dir + "/victim";
    write(victim, "root only");
    store.open(dir);
    ASSERT_EQ(symlink(victim.c_str(), (file() + ".tmp").c_str()),
              0);  // the old fixed temporary name
    store.setInt("ON_ENTER_CODE", 0);
    EXPECT_TRUE(flushToDisk(store));
    EXPECT_EQ(read(victim), "root only");
    EXPECT_EQ(read(file()), "{\"ON_ENTER_CODE\":0}\n");

    // A link put in place of the store itself, after it was opened, is not replaced either.
    std::filesystem::remove(file());
    ASSERT_EQ(symlink(victim.c_str(), file().c_str()), 0);
    EXPECT_FALSE(flushToDisk(store));
    EXPECT_EQ(read(victim), "root only");
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    EXPECT_NE(logs().back().find("is not a regular file"), std::string::npos) << logs().back();
    EXPECT_EQ(temporaries(), std::vector<std::string>{"store.json.tmp"});
}

TEST_F(StoreTest, AMissingFileMeansDefaultsWithoutComplaint) {
    store.setInt("stale", 1);
    store.open(dir);
    EXPECT_TRUE(store.values().empty());
    EXPECT_EQ(store.path(), file());
    EXPECT_TRUE(logs().empty());
}

TEST_F(StoreTest, AFailedFlushKeepsTheOldFileAndTheValues) {
    store.open(dir);
    store.setInt("a", 1);
    ASSERT_TRUE(flushToDisk(store));
    const std::string old = read(file());
    {
        const NoFileGrowth full;
        store.setInt("a", 2);
        EXPECT_FALSE(flushToDisk(store));
        ASSERT_FALSE(logs().empty());
        EXPECT_EQ(logs().back(), "store flush failed: cannot write " + file() + ": File too large");
        // The same failure again is not repeated in the log.
        const size_t lines = logs().size();
        EXPECT_FALSE(flushToDisk(store));
        EXPECT_EQ(logs().size(), lines);
    }
    EXPECT_EQ(read(file()), old);
    EXPECT_TRUE(temporaries().empty());
    EXPECT_EQ(store.getInt("a", 0), 2);
    // Recovery is logged once.
    EXPECT_TRUE(flushToDisk(store));
    EXPECT_EQ(logs().back(), "store flush works again");
    Store again;
    again.open(dir);
    EXPECT_EQ(again.getInt("a", 0), 2);

    Store detached;
    detached.setInt("x", 1);
    EXPECT_FALSE(detached.flush());
    EXPECT_EQ(logs().back().rfind("store flush failed: ", 0), 0u);
}

TEST_F(StoreTest, InvalidUtf8TextIsWrittenAsAValidFile) {
    store.open(dir);
    store.setString("s", std::string("ok\xff\xfe", 4));
    ASSERT_TRUE(flushToDisk(store));
    Store again;
    again.open(dir);
    EXPECT_EQ(again.getString("s", "").substr(0, 2), "ok");
    EXPECT_TRUE(std::filesystem::exists(file()));
}

// The child writes a = b = c = i, flushes, and counts on, from wherever the file left off. Each
// time the writer reports a newer snapshot on disk, the child tells the parent its value.
[[noreturn]] void writeForever(const std::string& dir, int report) {
    Store s;
    s.open(dir);
    const int32_t first = s.getInt("a", 0) + 1;
    uint64_t told = 0;
    for (int32_t i = first;; ++i) {
        s.setInt("a", i);
        s.setInt("b", i);
        s.setInt("c", i);
        s.setString("text", "value " + std::to_string(i));
        s.flush();
        usleep(
            20);  // a game flushes at most once a frame; a tight loop would only starve the writer
        const uint64_t written = s.writtenFlushes();
        if (written == told) continue;
        told = written;
        const int32_t onDisk = first + static_cast<int32_t>(written) - 1;
        if (::write(report, &onDisk, sizeof onDisk) < 0) { /* a full pipe: the parent checks less */
        }
    }
}

// The last value the child said was on disk, or 0.
int32_t lastReported(int report) {
    int32_t value = 0, last = 0;
    while (::read(report, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) last = value;
    return last;
}

// Killed at any moment, the writer leaves a whole state, never older than one it had reported
// written.
TEST_F(StoreTest, KillingTheWriterAtAnyMomentLeavesAWholeFileNoOlderThanTheLastWritten) {
    std::mt19937 random(20261224);
    // Microseconds; every other round runs longer, so that even on a loaded machine the child has
    // seen writes done before its kill.
    std::uniform_int_distribution<int> pause(0, 3000), longPause(0, 20000);
    int32_t last = 0;
    int progressed = 0, reported = 0;
    for (int round = 0; round < 200; ++round) {
        int report[2];
        ASSERT_EQ(pipe2(report, O_NONBLOCK), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            writeForever(dir, report[1]);
        }
        close(report[1]);
        usleep(static_cast<useconds_t>(round % 2 ? longPause(random) : pause(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const int32_t written = lastReported(report[0]);
        close(report[0]);
        reported += written > 0;

        if (!std::filesystem::exists(file())) {
            ASSERT_EQ(last, 0) << "the file vanished in round " << round;
            ASSERT_EQ(written, 0) << "a write the child saw done is not there in round " << round;
            continue;
        }
        std::map<std::string, Store::Value> values;
        ASSERT_TRUE(Store::parse(read(file()), values)) << "round " << round;
        const int32_t a = std::get<int32_t>(values.at("a"));
        EXPECT_EQ(std::get<int32_t>(values.at("b")), a) << "round " << round;
        EXPECT_EQ(std::get<int32_t>(values.at("c")), a) << "round " << round;
        EXPECT_EQ(std::get<std::string>(values.at("text")), "value " + std::to_string(a));
        ASSERT_GE(a, last) << "a flushed state was lost in round " << round;
        ASSERT_GE(a, written) << "the file is older than a write the child saw done in round "
                              << round;
        progressed += a > last;
        last = a;
    }
    std::cout << "rounds that moved the file on: " << progressed
              << ", rounds with a write seen done: " << reported << " of 200\n";
    EXPECT_TRUE(damagedCopies(dir).empty());
    EXPECT_GT(progressed, 0);
    EXPECT_GT(reported, 0);
}

// A disk whose fsync waits until the test lets it go, counting the snapshots that reach it.
class HeldDisk {
public:
    StoreWriter::Disk disk() {
        return {
            [](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
            [this](int fd) {
                std::unique_lock<std::mutex> lock(mutex_);
                ++syncs_;
                changed_.notify_all();
                // Bounded, so a store that waited for its own write fails the test instead of
                // hanging it.
                if (!changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; }))
                    timedOut_ = true;
                return ::fsync(fd);
            }};
    }
    bool waitForSync() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return syncs_ > 0; });
    }
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int syncs() {
        std::lock_guard<std::mutex> lock(mutex_);
        return syncs_;
    }
    bool timedOut() {
        std::lock_guard<std::mutex> lock(mutex_);
        return timedOut_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int syncs_ = 0;
    bool open_ = false;
    bool timedOut_ = false;
};

// While the disk holds a write, frames and flushes go on at once; the snapshots that pile up
// meanwhile come down to the newest, written once the disk is free.
TEST_F(StoreTest, FramesAndFlushesGoOnWhileTheDiskHoldsAWriteAndTheNewestSnapshotWins) {
    HeldDisk held;
    store.setDisk(held.disk());
    store.open(dir);
    auto mover = Node::create();
    scene->addChild(mover);
    mover->runAction(act::moveBy(1.0f, {60.f, 0.f}));
    store.setInt("a", 0);
    ASSERT_TRUE(store.flush());
    ASSERT_TRUE(held.waitForSync());

    for (int i = 1; i <= 60; ++i) {
        store.setInt("a", i);
        EXPECT_TRUE(store.flush());
        frames(1);
    }
    EXPECT_EQ(held.syncs(), 1) << "the first write is still held";
    EXPECT_NEAR(mover->getPosition().x, 60.f, 0.01f) << "a second of frames went by";
    EXPECT_EQ(store.writtenFlushes(), 0u);
    EXPECT_FALSE(std::filesystem::exists(file()));

    held.open();
    EXPECT_TRUE(store.waitForWrites());
    EXPECT_FALSE(held.timedOut());
    EXPECT_EQ(held.syncs(), 2) << "the 60 snapshots that waited came down to one write";
    EXPECT_EQ(store.flushCount(), 61u);
    EXPECT_EQ(store.writtenFlushes(), 61u);
    EXPECT_EQ(read(file()), "{\"a\":60}\n");
}

}  // namespace
