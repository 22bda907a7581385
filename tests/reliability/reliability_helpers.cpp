// Shared pieces of the reliability tests: killable game processes, store checks, dump reading.
#include "reliability_helpers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "app_run_helpers.h"
#include "board/ScoreManager.h"
#include "platform/GameKeys.h"

// Starts game processes in a controlled environment, writes the input scripts that drive them and
// checks what they leave behind. A GameProcess owns one child and keeps its exit status once
// collected, which its other calls rely on. The store checks test parsed values against the rules
// of the game, and the dump readers walk the visible nodes of a screen dump. Both sides use one
// board text: 100 characters, row by row from the bottom, '0' to '4' for a tile and '9' for an
// empty cell.
extern char** environ;

namespace reliability {
namespace {

constexpr int kCells = 100;
constexpr int kCols = 10;
constexpr int kRows = 10;

// storeProblems() reports a key that is in none of these three sets, so a new store key must be
// added to the set of its type.
const std::set<std::string> kIntKeys = {
    keys::STAR_NUM,       keys::CURRENT_STAGE,      keys::CURRENT_SCORE,  keys::LAST_SCORE,
    keys::LAST_STAGE,     keys::MAX_SCORE,          keys::LANGUAGE_INT,   keys::DAILY_GOT_DAY,
    keys::DAILY_NETTIME,  keys::DAILY_LAST_NETTIME, keys::ON_ENTER_CODE,  keys::ON_ENTER_CODE_VIDEO_CALL,
    keys::DAILY_UTC_OFFSET};
const std::set<std::string> kBoolKeys = {keys::CAN_CONTINUE, keys::IS_MUSIC_ON, keys::IS_DOUBLE_CLICK,
                                         keys::DAILY_IS_GOT_TODAY};
const std::set<std::string> kTextKeys = {keys::MAHJONG, keys::LANGUAGE_STR};

bool isTile(char c) { return c >= '0' && c <= '4'; }

// Tiles rest on the bottom row or on another tile, and no empty column lies left of a used one.
std::string boardTextProblem(const std::string& text) {
    // Checked first, because the loops below index all 100 cells.
    if (text.size() != kCells) return "board text has " + std::to_string(text.size()) + " characters";
    for (char c : text)
        if (!isTile(c) && c != '9') return "board text holds the character '" + std::string(1, c) + "'";
    bool emptyColumnSeen = false;
    for (int col = 0; col < kCols; ++col) {
        bool gapSeen = false;
        for (int row = 0; row < kRows; ++row) {
            const bool tile = isTile(text[row * kCols + col]);
            if (tile && gapSeen) return "board text has a floating tile in column " + std::to_string(col);
            if (tile && emptyColumnSeen) return "board text has a column left of it empty: " + std::to_string(col);
            if (!tile) gapSeen = true;
        }
        // The bottom cell alone tells whether the column is empty, since a tile above a gap has
        // already been returned as floating. With column 3 empty, a tile in column 4 is reported
        // on the next pass.
        if (!isTile(text[col])) emptyColumnSeen = true;
    }
    return "";
}

// Needs a full 100-character text. Looking right and up is enough, because each pair is met from
// its left or lower cell. The column test keeps cells 9 and 10, which lie in different rows, from
// counting as neighbours.
bool hasMove(const std::string& text) {
    for (int cell = 0; cell < kCells; ++cell) {
        if (!isTile(text[cell])) continue;
        const int row = cell / kCols, col = cell % kCols;
        if (col + 1 < kCols && text[cell + 1] == text[cell]) return true;
        if (row + 1 < kRows && text[cell + kCols] == text[cell]) return true;
    }
    return false;
}

int tilesOn(const std::string& text) {
    int n = 0;
    for (char c : text) n += isTile(c) ? 1 : 0;
    return n;
}

void visitVisible(const nlohmann::json& node, bool visible,
                  const std::function<void(const nlohmann::json&)>& fn) {
    // A node without a "visible" entry counts as hidden, and a hidden node hides its whole
    // subtree.
    visible = visible && node.value("visible", false);
    if (!visible) return;
    fn(node);
    // The node is const, so a missing key is not added here: each visible node must have
    // "children".
    for (const auto& child : node["children"]) visitVisible(child, visible, fn);
}

// The pointers lead into the strings of v, which must outlive the result and stay unchanged. The
// closing null is the end mark that posix_spawn expects.
std::vector<char*> cstrings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Where buttons sit on the default view, in design units, from the layouts.
constexpr Point kDiceButton{162, 1162}, kHammerButton{728, 1162}, kPauseButton{128, 1280};
constexpr Point kRetryButton{445, 565};  // the continue dialog's "pay 6 stars" button
constexpr Point kMusicSwitch{255, 580}, kTapModeSwitch{445, 830}, kCloseSettings{721, 1046};

// Cell numbers follow the board text: cell 23 is row 2, column 3.
Point cellOf(int cell) { return cellCentre(cell / kCols, cell % kCols); }

std::string tapLine(const Point& p) { return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n"; }

// On the settings screen: switch the sound and the tap mode, then close it.
std::string settingsTaps() {
    return tapLine(kMusicSwitch) + tapLine(kTapModeSwitch) + tapLine(kCloseSettings) + "wait 0.5\n";
}

}  // namespace

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tells a missing file (present stays false) from one that exists but does not parse (damaged).
StoreFile readStoreFile(const std::string& dataDir) {
    StoreFile file;
    const std::string path = dataDir + "/store.json";
    if (access(path.c_str(), F_OK) != 0) return file;
    file.present = true;
    file.damaged = !engine::Store::parse(slurp(path), file.values);
    return file;
}

std::vector<std::string> storeTemporaries(const std::string& dataDir) {
    std::vector<std::string> found;
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("store.json.tmp", 0) == 0) found.push_back(name);
    }
    return found;
}

// Collects every broken rule it can test instead of stopping at the first. An empty result means
// that none was found.
std::vector<std::string> storeProblems(const StoreValues& values) {
    std::vector<std::string> problems;
    for (const auto& [key, value] : values) {
        const bool typed = (kIntKeys.count(key) && std::holds_alternative<int32_t>(value)) ||
                           (kBoolKeys.count(key) && std::holds_alternative<bool>(value)) ||
                           (kTextKeys.count(key) && std::holds_alternative<std::string>(value));
        if (!typed) problems.push_back("key \"" + key + "\" is unknown or of the wrong type");
    }
    const auto board = valueOf<std::string>(values, keys::MAHJONG);
    if (board && !boardTextProblem(*board).empty()) problems.push_back(boardTextProblem(*board));
    const int stage = valueOf<int32_t>(values, keys::CURRENT_STAGE).value_or(keys::CURRENT_STAGE_DEFAULT);
    const int score = valueOf<int32_t>(values, keys::CURRENT_SCORE).value_or(keys::CURRENT_SCORE_DEFAULT);
    const int lastScore = valueOf<int32_t>(values, keys::LAST_SCORE).value_or(keys::LAST_SCORE_DEFAULT);
    const int maxScore = valueOf<int32_t>(values, keys::MAX_SCORE).value_or(keys::MAX_SCORE_DEFAULT);
    if (stage < 1) problems.push_back("stage " + std::to_string(stage) + " is below 1");
    if (valueOf<int32_t>(values, keys::LAST_STAGE).value_or(1) < 1) problems.push_back("the lost stage is below 1");
    if (valueOf<int32_t>(values, keys::STAR_NUM).value_or(0) < 0) problems.push_back("stars are negative");
    // Points come in fives: 0 and 35 pass, 12 and -5 are reported.
    for (int s : {score, lastScore, maxScore})
        if (s < 0 || s % 5 != 0) problems.push_back("score " + std::to_string(s) + " is not a sum of points");
    // Without a game in progress the board may be absent or have no move left, so the remaining
    // rules do not apply.
    if (!valueOf<bool>(values, keys::CAN_CONTINUE).value_or(false)) return problems;

    // A game in progress: its board, the score it began the stage with and the points made since.
    if (!board) {
        problems.push_back("a game in progress has no board");
        return problems;
    }
    // The malformed board was reported above, and hasMove() would read past the end of a short
    // one.
    if (!boardTextProblem(*board).empty()) return problems;
    if (!hasMove(*board)) problems.push_back("a game in progress is stored with a board without a move");
    // Each cleared tile is worth at least 5 points: with 98 tiles left, 2 are cleared and the
    // stage must have scored 10 or more.
    const int cleared = kCells - tilesOn(*board);
    if (score - lastScore < 5 * cleared)
        problems.push_back(std::to_string(cleared) + " tiles are cleared but the stage scored only " +
                           std::to_string(score - lastScore));
    // Stage 3 can begin only with a score that reached the target of stage 2. Stage 1 has no stage
    // before it to check.
    if (stage > 1 && lastScore < ScoreManager::getTargetScore(stage - 1))
        problems.push_back("stage " + std::to_string(stage) + " began with " + std::to_string(lastScore) +
                           ", short of the last stage's target");
    if (stage > 1 && maxScore < lastScore) problems.push_back("the best score is below a passed stage's score");
    return problems;
}

// Rebuilds the board text from the tile sprites on screen, so that it can be compared with the
// stored one. Cells without a sprite stay '9'.
std::string boardInDump(const nlohmann::json& dump) {
    static const std::regex tilePicture("SceneGame/mj([0-4])\\.png");
    const Point origin = cellCentre(0, 0);
    // Column and row spacing come from cellCentre(), so the rounding below inverts it and still
    // finds the cell of a sprite less than half a step off.
    const Point step = {cellCentre(0, 1).x - origin.x, cellCentre(1, 0).y - origin.y};
    std::string text(kCells, '9');
    visitVisible(dump, true, [&](const nlohmann::json& node) {
        std::smatch kind;
        const std::string picture = node.value("picture", "");
        if (node.value("kind", "") != "sprite" || !std::regex_match(picture, kind, tilePicture)) return;
        const int col = static_cast<int>(std::lround((node["position"][0].get<double>() - origin.x) / step.x));
        const int row = static_cast<int>(std::lround((node["position"][1].get<double>() - origin.y) / step.y));
        if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
        char& cell = text[row * kCols + col];
        cell = cell == '9' ? kind[1].str()[0] : 'x';  // two pictures in one cell show as 'x'
    });
    return text;
}

bool showsNode(const nlohmann::json& dump, const std::string& name) {
    bool found = false;
    visitVisible(dump, true, [&](const nlohmann::json& node) { found = found || node.value("name", "") == name; });
    return found;
}

// Finds the text on the same line as a caption. It takes two walks, because the value may come
// before its caption in the dump. The result is empty if the caption is not shown; if several
// texts share the line, the last one visited wins.
std::string valueBesideCaption(const nlohmann::json& dump, const std::string& caption) {
    std::optional<double> line;
    visitVisible(dump, true, [&](const nlohmann::json& node) {
        if (node.value("text", "") == caption) line = node["position"][1].get<double>();
    });
    std::string value;
    if (!line) return value;
    visitVisible(dump, true, [&](const nlohmann::json& node) {
        if (!node.contains("text") || node["text"] == caption) return;
        if (std::abs(node["position"][1].get<double>() - *line) < 0.5) value = node["text"];
    });
    return value;
}

std::vector<std::string> englishRun(std::vector<std::string> more) {
    more.insert(more.begin(), {"--region", "0"});
    return more;
}

GameProcess::GameProcess(const std::string& dataDir, const std::string& scriptFile,
                         const std::vector<std::string>& args, const std::string& logFile,
                         const std::vector<std::string>& env) {
    std::vector<std::string> argv = {LANTILO_BIN, "--headless", "--data-dir", dataDir, "--script", scriptFile};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envv = {"TZ=UTC"};
    // The test's own TZ and LANTILO_ variables are dropped so that they cannot change the run;
    // those a test wants set come in through env.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("TZ=") && !entry.starts_with("LANTILO_")) envv.push_back(entry);
    }
    envv.insert(envv.end(), env.begin(), env.end());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output is discarded. Standard error goes to the log file, which is emptied at each
    // start.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    auto a = cstrings(argv);
    auto e = cstrings(envv);
    // posix_spawn returns an error number, so anything but 0 means that no child was started.
    const int failed = posix_spawn(&pid_, a[0], &actions, nullptr, a.data(), e.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("cannot start " + argv[0]);
}

GameProcess::~GameProcess() {
    // A negative status means the child has not been collected yet; it is killed and waited for,
    // so neither a process nor a zombie outlives the object.
    if (status_ < 0) {
        kill();
        wait();
    }
}

bool GameProcess::running() {
    if (status_ >= 0) return false;
    int raw = 0;
    // While the child runs, waitpid returns 0. Once it returns the pid the child is collected and
    // cannot be asked again, so the status is kept at once. Death by a signal is stored as 128
    // plus its number: 137 for SIGKILL.
    if (waitpid(pid_, &raw, WNOHANG) != pid_) return true;
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
}

void GameProcess::signal(int number) {
    // After collection the system may give the pid to another process, so a signal goes out only
    // while running() holds.
    if (running()) ::kill(pid_, number);
}

// False means that the game had already ended by itself. The child is not collected here; wait()
// does that.
bool GameProcess::kill() {
    if (!running()) return false;
    ::kill(pid_, SIGKILL);
    return true;
}

int GameProcess::wait() {
    if (status_ >= 0) return status_;
    int raw = 0;
    // A signal to the test process can interrupt the wait, which is then begun again.
    while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_;
}

// The only equal neighbours are cells 0 and 1: above the bottom row, tiles differ by 1 sideways
// and by 2 upwards, modulo 5. Clearing that pair lowers columns 0 and 1 by one tile and leaves no
// move.
std::string losingBoard() {
    std::string text = "0012340123";
    for (int row = 1; row < kRows; ++row)
        for (int col = 0; col < kCols; ++col) text += static_cast<char>('0' + (col + 2 * row) % 5);
    return text;
}

// The text depends only on the plan and the generator's state, so the same seed gives the same
// script.
std::string playScript(std::mt19937& rng, const PlayPlan& plan) {
    std::string script = "wait 2\n";
    // Before the claim, the menu is left alone long enough (some 50 ms of a headless run) for the
    // writer to have gone idle: a claim written in two steps would then leave a gap between them.
    if (plan.claimBonus)
        script += "wait 120\npress btnGet\nwait 1.5\npress btnSet\nwait 0.5\n" + settingsTaps();
    if (plan.earnStars)
        for (int i = 0; i < 2; ++i) script += "press btnVideo\nreward\nwait 0.5\npress btnOk\n";
    script += plan.continueStored ? "press btnContinueEN\nwait 1\n" : "press btnStart\nwait 4\n";
    if (plan.loseStage) {
        // Cell 0 belongs to the only pair of losingBoard(), so on that board these taps make the
        // last move.
        const std::string tap = tapLine(cellOf(0));
        script += tap + tap + "wait 10\n" + tapLine(kRetryButton) + "wait 2\n";
    }
    // Taps go where tiles stay longest, so that stages end, some of them lost, and the continue
    // dialog comes up to be paid.
    std::uniform_int_distribution<int> cell(0, 49), lowCell(0, 29), turn(0, 39);
    for (int i = 0; i < plan.moves; ++i) {
        // Of 40 equally likely turns, 0 is the dice, 1 the hammer, 2 to 5 the retry button, 6 a
        // visit to the settings and the other 33 tile taps. A bonus plan fixes the turn at 39, so
        // it makes tile taps only, in the lowest three rows instead of five.
        const int kind = plan.claimBonus ? 39 : turn(rng);
        if (kind == 0) {
            script += tapLine(kDiceButton) + "wait 1.5\n";
        } else if (kind == 1) {
            script += tapLine(kHammerButton) + tapLine(cellOf(cell(rng))) + "wait 1\n";
        } else if (kind <= 5) {
            script += tapLine(kRetryButton) + "wait 1\n";
        } else if (kind == 6) {
            script += tapLine(kPauseButton) + "wait 0.5\n" + settingsTaps();
        } else {
            const std::string tap = tapLine(cellOf(plan.claimBonus ? lowCell(rng) : cell(rng)));
            script += tap + tap + "wait 0.4\n";
        }
    }
    return script;
}

// Returns extra environment entries for a GameProcess, which adds them after its filter and so
// keeps the LANTILO_ names. The ASAN option lets an AddressSanitizer build start although another
// library is preloaded ahead of its runtime.
std::vector<std::string> slowDisk(int delayMs, const std::string& gate) {
    std::vector<std::string> env = {"LD_PRELOAD=" LANTILO_SLOW_DISK_SHIM, "LANTILO_FSYNC_DELAY_MS=" + std::to_string(delayMs),
                                    "ASAN_OPTIONS=verify_asan_link_order=0"};
    if (!gate.empty()) env.push_back("LANTILO_FSYNC_GATE=" + gate);
    return env;
}

// Asks at once, then every 10 ms up to 6000 times, so it gives up after about a minute plus the
// time spent in done().
bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 6000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int envCount(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // The whole text must be a number from 1 to 999999: "250" is taken, while "12x", "0" and a
    // value too large for long give the fallback.
    return (*end == '\0' && value > 0 && value < 1000000) ? static_cast<int>(value) : fallback;
}

}  // namespace reliability
