// The key-value store: typed values with defaults, the file format, damaged files, failed flushes,
// and durability when the writing process is killed at any moment.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core_test_helpers.h"
#include "engine/core/Store.h"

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
    ASSERT_TRUE(store.flush());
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
    EXPECT_FALSE(std::filesystem::exists(dir + "/nested/folder/store.json.tmp"));
}

TEST_F(StoreTest, DamagedFilesAreMovedAsideAndReported) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not json", "{\"a\": 1"},
        {"empty", ""},
        {"an array", "[1, 2]"},
        {"a float", R"({"a": 1.5})"},
        {"a nested object", R"({"a": {"b": 1}})"},
        {"null", R"({"a": null})"},
        {"too big", R"({"a": 2147483648})"},
        {"too small", R"({"a": -2147483649})"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        write(file(), text);
        const size_t before = logs().size();
        store.open(dir);
        EXPECT_TRUE(store.values().empty());
        EXPECT_FALSE(std::filesystem::exists(file()));
        EXPECT_EQ(read(file() + ".damaged"), text);
        ASSERT_EQ(logs().size(), before + 1);
        EXPECT_NE(logs().back().find("store.json.damaged"), std::string::npos);
        // The game goes on and its next flush makes a good file again.
        store.setInt("a", 1);
        ASSERT_TRUE(store.flush());
        Store again;
        again.open(dir);
        EXPECT_EQ(again.getInt("a", 0), 1);
    }
    // The largest and smallest int32 are not damage.
    std::map<std::string, Store::Value> values;
    EXPECT_TRUE(Store::parse(R"({"a": 2147483647, "b": -2147483648, "c": false})", values));
    EXPECT_EQ(std::get<int32_t>(values["b"]), INT32_MIN);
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
    ASSERT_TRUE(store.flush());
    const std::string old = read(file());
    // A folder where the temporary file must go makes every write fail.
    std::filesystem::create_directory(file() + ".tmp");
    store.setInt("a", 2);
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(read(file()), old);
    ASSERT_FALSE(logs().empty());
    EXPECT_EQ(logs().back().rfind("store flush failed: ", 0), 0u) << logs().back();
    EXPECT_EQ(store.getInt("a", 0), 2);
    // The same failure again is not repeated in the log; recovery is.
    const size_t lines = logs().size();
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(logs().size(), lines);
    std::filesystem::remove(file() + ".tmp");
    EXPECT_TRUE(store.flush());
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
    ASSERT_TRUE(store.flush());
    Store again;
    again.open(dir);
    EXPECT_EQ(again.getString("s", "").substr(0, 2), "ok");
    EXPECT_TRUE(std::filesystem::exists(file()));
}

// The child writes a = b = c = i, flushes, and counts on, from wherever the file left off.
[[noreturn]] void writeForever(const std::string& dir) {
    Store s;
    s.open(dir);
    for (int32_t i = s.getInt("a", 0) + 1;; ++i) {
        s.setInt("a", i);
        s.setInt("b", i);
        s.setInt("c", i);
        s.setString("text", "value " + std::to_string(i));
        s.flush();
    }
}

TEST_F(StoreTest, KillingTheWriterAtAnyMomentLeavesAWholeFile) {
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> pause(0, 3000);  // microseconds
    int32_t last = 0;
    int progressed = 0;
    for (int round = 0; round < 200; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) writeForever(dir);
        usleep(static_cast<useconds_t>(pause(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        if (!std::filesystem::exists(file())) {
            ASSERT_EQ(last, 0) << "the file vanished in round " << round;
            continue;
        }
        std::map<std::string, Store::Value> values;
        ASSERT_TRUE(Store::parse(read(file()), values)) << "round " << round;
        const int32_t a = std::get<int32_t>(values.at("a"));
        EXPECT_EQ(std::get<int32_t>(values.at("b")), a) << "round " << round;
        EXPECT_EQ(std::get<int32_t>(values.at("c")), a) << "round " << round;
        EXPECT_EQ(std::get<std::string>(values.at("text")), "value " + std::to_string(a));
        ASSERT_GE(a, last) << "a flushed state was lost in round " << round;
        progressed += a > last;
        last = a;
    }
    EXPECT_FALSE(std::filesystem::exists(file() + ".damaged"));
    EXPECT_GT(progressed, 0);
}

}  // namespace
