// Process helpers for the end-to-end runs.
#include "app_run_helpers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

// Runs the game and the time service as child processes and turns what they leave behind, such as
// exit status, standard error and store file, into values a test can compare. runGame writes the
// script text to a file and hands over to runGameOnScriptFile, which forks, waits for the game to
// end and only then reads its log. The store is likewise read after a run, so a test never sees a
// half-played state. The board helpers share one text layout: a hundred characters, row by row
// from the bottom, with '9' for an empty cell.
extern char** environ;

namespace {

// The pointers lead into the strings of v, so v must stay alive and unchanged until execve has
// run. The closing null is how execve finds the end of the list.
std::vector<char*> cstrings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lantilo-app-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so path_ is taken from the buffer only after
    // the call.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

GameRun runGame(const std::string& dataDir, const std::string& script,
                const std::vector<std::string>& args, const std::vector<std::string>& env) {
    // The script lies beside the data folder, so it does not mix with what the game stores, and it
    // borrows the folder's unique name, so runs in different folders do not collide. dataDir must
    // not end in a slash, or filename() would be empty.
    std::string scriptFile = dataDir + "/../" + std::filesystem::path(dataDir).filename().string() + ".script";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // game opens it.
    std::ofstream(scriptFile) << script;
    GameRun run = runGameOnScriptFile(dataDir, scriptFile, args, env);
    std::filesystem::remove(scriptFile);
    return run;
}

GameRun runGameOnScriptFile(const std::string& dataDir, const std::string& scriptFile,
                            const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::string logFile = dataDir + "/../" + std::filesystem::path(dataDir).filename().string() + ".log";

    std::vector<std::string> argv = {LANTILO_BIN, "--headless", "--data-dir", dataDir, "--script", scriptFile};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envv = {"TZ=UTC"};
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        // Settings from the developer's shell would change results; a test that wants a LANTILO_
        // variable passes it in env.
        if (s.starts_with("TZ=") || s.starts_with("LANTILO_")) continue;
        envv.push_back(s);
    }
    envv.insert(envv.end(), env.begin(), env.end());

    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        auto a = cstrings(argv);
        auto e = cstrings(envv);
        execve(a[0], a.data(), e.data());
        // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    GameRun run;
    // Death by signal maps above 128, for example 128 + 11 = 139 for a segmentation fault on
    // Linux, so a crash is not mistaken for the game's own status 2.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    run.log = readText(logFile);
    std::filesystem::remove(logFile);
    return run;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string losingBoard() {
    std::string board;
    // Neighbours in a row differ by 2 and in a column by 1, modulo 5, so none match. Cell (0, 1)
    // would be 2 and is set to 0 to pair with (0, 0), which makes the bottom row 0041302413.
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col)
            board += static_cast<char>('0' + (row == 0 && col == 1 ? 0 : (row + 2 * col) % 5));
    return board;
}

nlohmann::json readStore(const std::string& dataDir) {
    std::string text = readText(dataDir + "/store.json");
    // A run that stored nothing reads as an empty object, so value() gives the caller's default
    // instead of throwing.
    if (text.empty()) return nlohmann::json::object();
    return nlohmann::json::parse(text);
}

void writeStore(const std::string& dataDir, const nlohmann::json& store) {
    std::ofstream(dataDir + "/store.json") << store.dump();
}

nlohmann::json readJson(const std::string& path) {
    const std::string text = readText(path);
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
}

const nlohmann::json* shownNode(const nlohmann::json& dump, const std::string& nameOrPicture) {
    // A hidden node ends the search of its whole subtree. The pointer returned leads into dump and
    // is valid only as long as dump is.
    if (!dump.is_object() || !dump.value("visible", false)) return nullptr;
    if (dump.value("name", "") == nameOrPicture || dump.value("picture", "") == nameOrPicture)
        return &dump;
    for (const auto& child : dump["children"])
        if (const auto* found = shownNode(child, nameOrPicture)) return found;
    return nullptr;
}

TimeService::TimeService(long long fixedSeconds) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        close(out[0]);
        std::string fixed = std::to_string(fixedSeconds);
        execl(LANTILO_TIMESERVICE_BIN, LANTILO_TIMESERVICE_BIN, "--port", "0", "--fixed", fixed.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent holds a write end, read would not report end of file, and a service that
    // died without printing a line would hang the loop below.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    auto at = line.find("http://");
    if (at == std::string::npos) throw std::runtime_error("time service did not start: " + line);
    url_ = line.substr(at);
}

TimeService::~TimeService() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

Point cellCentre(int row, int col) {
    // Fixed height 1334: a 640 x 960 view shows 1334 * 640 / 960 units of width; the ten 70-unit
    // columns are centred in it, and row 0's centre is 166.75 units up.
    const float visibleWidth = 1334.f * 640.f / 960.f;
    // (889.33 - 700) / 2 + 35 is about 129.67, so cell (4, 4) lies at about (409.67, 518.75).
    const float originX = (visibleWidth - 10 * 70.f) / 2 + 35.f;
    return {originX + col * 70.f, 166.75f + row * 88.f};
}

// Flood fill from each cell in turn. The starting cell is taken off the stack first, so element 0
// is the group's lowest index, the cell the tests tap. A text of the wrong length gives an empty
// result.
std::vector<int> firstGroup(const std::string& board) {
    if (board.size() != 100) return {};
    for (int start = 0; start < 100; ++start) {
        char kind = board[start];
        // Empty cells also sit side by side and would otherwise count as a group.
        if (kind == '9') continue;
        std::vector<int> group, todo = {start};
        std::vector<bool> seen(100, false);
        seen[start] = true;
        while (!todo.empty()) {
            int cell = todo.back();
            todo.pop_back();
            group.push_back(cell);
            int r = cell / 10, c = cell % 10;
            const int next[4][2] = {{r + 1, c}, {r - 1, c}, {r, c - 1}, {r, c + 1}};
            for (auto& n : next) {
                if (n[0] < 0 || n[0] > 9 || n[1] < 0 || n[1] > 9) continue;
                int k = n[0] * 10 + n[1];
                if (!seen[k] && board[k] == kind) {
                    // Marked when queued, not when taken, so a cell reached from two sides is
                    // counted once; the tests square this size to get the score.
                    seen[k] = true;
                    todo.push_back(k);
                }
            }
        }
        if (group.size() >= 2) return group;
    }
    return {};
}
