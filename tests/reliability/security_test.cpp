// Security: the time service address takes only http and https, nothing a server sends reaches a
// path, a command or a format string, and the store file is readable by its owner only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app_run_helpers.h"
#include "hostile_service_helpers.h"
#include "reliability_helpers.h"

namespace reliability {
namespace {

namespace fs = std::filesystem;

// Starts the real game against small local servers that answer as each case lays down, then judges
// it from outside: exit status, log, requests that arrived and files left in the data directory.
// Each game run gets a fresh TempDir, so no store carries over, while a server shared by several
// cases keeps counting across them. The last test runs no game and searches the sources instead,
// which slurp() reads whole.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kMenuVisit = "wait 3\n";

TEST(Security, OnlyHttpAndHttpsTimeServiceAddressesAreAsked) {
    HostileService service({200, "{\"code\":0,\"nettime\":1766577600}", 0, ""});
    const std::string hostPort = service.url().substr(std::string("http://").size());
    struct Case {
        std::string address;
        bool asked;
    } cases[] = {
        {"http://" + hostPort, true},
        {"HTTP://" + hostPort + "/", true},
        {"ftp://" + hostPort, false},
        {"gopher://" + hostPort + "/_GET%20/v1/time/net_time", false},
        {"file://" + hostPort + "/etc/passwd", false},
        {"dict://" + hostPort, false},
        {"telnet://" + hostPort, false},
        {hostPort, false},
        {"http:/" + hostPort, false},
        {"http://" + hostPort + "/?next=file:///etc/passwd", false},
    };
    // The server counts over the whole loop, so the expected figure is a running total: 1 after
    // the first case, 2 after the second, and still 2 after each of the eight refused ones.
    int asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        TempDir dir;
        const GameRun run = runGame(dir.path(), kMenuVisit, englishRun(), {"LANTILO_TIME_URL=" + c.address});
        EXPECT_EQ(run.status, 0) << run.log;
        asked += c.asked ? 1 : 0;
        EXPECT_EQ(service.requests(), asked) << run.log;
        // The second address ends in a slash, yet the path must come out with a single leading
        // slash.
        if (c.asked) { EXPECT_EQ(service.lastTarget(), "/v1/time/net_time"); }
        if (!c.asked) { EXPECT_NE(run.log.find("time service address not usable"), std::string::npos) << run.log; }
    }
}

// Hostile answers: format directives, paths, shell commands, a redirect to a file, a flood. The
// game logs only what it parsed, writes only its own keys, creates no file and runs nothing.
TEST(Security, NothingAServerSendsReachesAPathACommandOrAFormatString) {
    TempDir scratch;
    const std::string marker = scratch.path() + "/ran";
    const std::string prefix = "{\"code\":0,\"nettime\":";  // the time field starts at offset 20
    // The answers that open with the prefix put their text where a number belongs, while the 500
    // and 302 answers take the failure path. 4 << 20 makes 4,194,304 percent signs.
    struct Case {
        const char* name;
        HostileService::Answer answer;
    } cases[] = {
        {"format directives", {200, prefix + "%n%n%n%s%s%s%x%x%p", 0, ""}},
        {"format directives in a failure", {500, "%n%s%n%s " + std::string(64, 'A'), 0, ""}},
        {"a path", {200, prefix + "../../../../" + marker, 0, ""}},
        {"shell commands", {200, prefix + "$(touch " + marker + ");`touch " + marker + "`|touch " + marker, 0, ""}},
        {"a redirect to a file", {302, "", 0, "file://" + marker}},
        {"a redirect to a command", {302, "", 0, "gopher://127.0.0.1:1/_touch%20" + marker}},
        {"a flood", {200, prefix + std::string(4 << 20, '%'), 0, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        HostileService service(c.answer);
        const GameRun run = runGame(dir.path(), kMenuVisit, englishRun(), {"LANTILO_TIME_URL=" + service.url()});
        EXPECT_EQ(run.status, 0) << run.log;
        // Without this check a game that never asked would pass everything below.
        EXPECT_EQ(service.requests(), 1);
        EXPECT_FALSE(fs::exists(marker)) << "something the server sent was run or used as a path";
        EXPECT_EQ(run.log.find("%n"), std::string::npos) << run.log.substr(0, 2000);
        EXPECT_EQ(run.log.find(marker), std::string::npos) << "the answer reached the log";
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(dir.path())) files.push_back(entry.path().filename());
        // Directory order is unspecified, so the names are sorted before the comparison with the
        // exact list.
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"store.json", "store.lock"}));
        const StoreFile store = readStoreFile(dir.path());
        ASSERT_TRUE(store.present && !store.damaged);
        EXPECT_TRUE(storeProblems(store.values).empty());
        for (const auto& [key, value] : store.values) {
            if (const auto* text = std::get_if<std::string>(&value)) {
                EXPECT_TRUE(key == "mahjong" || key == "languageStr") << key << " = " << *text;
            }
        }
    }
}

// A redirect, to another host or to the same one, is a failed answer: the place it points to, a
// service with a good time, is never asked.
TEST(Security, RedirectsAreNotFollowed) {
    HostileService target({200, "{\"code\":0,\"nettime\":1766577600}", 0, ""});
    const std::string targetPort = target.url().substr(target.url().rfind(':') + 1);
    const struct {
        const char* name;
        std::string location;
    } cases[] = {
        {"another host", "http://localhost:" + targetPort + "/v1/time/net_time"},
        {"the same host, another port", target.url() + "/v1/time/net_time"},
        {"the same server, another path", "/v1/time/net_time?again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        HostileService redirecting({302, "", 0, c.location});
        const GameRun run = runGame(dir.path(), kMenuVisit, englishRun(), {"LANTILO_TIME_URL=" + redirecting.url()});
        EXPECT_EQ(run.status, 0) << run.log;
        // In the third case the redirect leads back to this same server, so following it would
        // make the count 2; the count of the target could not show that.
        EXPECT_EQ(redirecting.requests(), 1);
        EXPECT_EQ(target.requests(), 0);
        EXPECT_NE(run.log.find("response failed = HTTP status 302"), std::string::npos) << run.log;
        EXPECT_FALSE(readStore(dir.path()).contains("LAYERDAILYBONUS_NETTIME"));
    }
}

TEST(Security, TheStoreFileIsReadableByItsOwnerOnly) {
    // With umask 0 nothing masks the mode the game asks for, so 0600 has to come from the game
    // itself. The second case starts from a file of mode 0777, which must end up narrowed and not
    // just kept.
    struct Case {
        const char* name;
        mode_t umaskDuringRun;
        bool oldFileOpenToAll;
    } cases[] = {
        {"a new file under a permissive umask", 0, false},
        {"an old file open to everyone", 022, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.path() + "/store.json";
        if (c.oldFileOpenToAll) {
            std::ofstream(file) << "{\"STAR_NUM\":4}";
            fs::permissions(file, fs::perms::all);
        }
        // The game process inherits the umask. It is put back before the first ASSERT, because a
        // failing ASSERT leaves the test at once and would pass the changed umask on to later
        // tests.
        const mode_t saved = ::umask(c.umaskDuringRun);
        const GameRun run = runGame(dir.path(), kMenuVisit, englishRun());
        ::umask(saved);
        ASSERT_EQ(run.status, 0) << run.log;
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // The stars must survive, so narrowing the mode may not cost the old file's contents.
        if (c.oldFileOpenToAll) { EXPECT_EQ(readStore(dir.path()).value("STAR_NUM", 0), 4); }
    }
}

// No game or engine code starts a program, so nothing from the network can reach a command.
TEST(Security, TheGameRunsNoOtherProgram) {
    // The leading \b needs a word to start there: "std::system (" matches, "filesystem(" does not.
    // The search is over plain text, so a comment or string holding such a call counts too.
    const std::regex launch(R"(\b(system|popen|execl|execlp|execle|execv|execvp|execve|posix_spawnp?|fork)\s*\()");
    const fs::path root = fs::path(LANTILO_TEST_SOURCE_DIR).parent_path();
    int scanned = 0;
    for (const char* folder : {"engine", "platform", "board", "animation", "screens", "app"}) {
        // A folder that does not exist makes the iterator throw, so a renamed one fails the test
        // instead of dropping out of the scan.
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const auto ext = entry.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            ++scanned;
            const std::string text = slurp(entry.path());
            EXPECT_FALSE(std::regex_search(text, launch)) << entry.path() << " starts a program";
        }
    }
    EXPECT_GT(scanned, 0) << "no source found under " << root;
}

}  // namespace
}  // namespace reliability
