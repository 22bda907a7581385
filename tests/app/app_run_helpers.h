// Runs the game program on scripts in fresh data folders and reads back what it stored.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

struct GameRun {
    int status = -1;
    std::string log;  // everything the game wrote to standard error
};

// A data folder for one test, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Runs `lantilo --headless --data-dir DIR --script <script>` plus extra arguments, with extra
// environment entries ("NAME=value"); TZ is UTC unless given.
GameRun runGame(const std::string& dataDir, const std::string& script,
                const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {});
// The same with a script file that is already there (or is not a file at all).
GameRun runGameOnScriptFile(const std::string& dataDir, const std::string& scriptFile,
                            const std::vector<std::string>& args = {}, const std::vector<std::string>& env = {});
nlohmann::json readStore(const std::string& dataDir);
// A whole file as text; empty when it cannot be read.
std::string readText(const std::string& path);
// A full board text whose only move is the pair in the bottom-left corner: clearing it loses
// stage 1.
std::string losingBoard();
// Writes the store file a run will start from.
void writeStore(const std::string& dataDir, const nlohmann::json& store);
// A JSON file (a scene dump); null when it is missing.
nlohmann::json readJson(const std::string& path);
// The first node of a dump with that name (or picture) that is shown (visible with all its
// ancestors), or null.
const nlohmann::json* shownNode(const nlohmann::json& dump, const std::string& nameOrPicture);

// The time service on a free loopback port, serving a fixed time; stopped on destruction.
class TimeService {
public:
    explicit TimeService(long long fixedSeconds);
    ~TimeService();
    const std::string& url() const { return url_; }

private:
    int pid_ = -1;
    std::string url_;
};

// Design coordinates of the centre of a board cell on the default 640 x 960 view.
struct Point {
    float x, y;
};
Point cellCentre(int row, int col);
// The cells of the first group of two or more equal tiles in a stored board text, in scan order
// (row by row from the bottom); empty when there is none.
std::vector<int> firstGroup(const std::string& board);
