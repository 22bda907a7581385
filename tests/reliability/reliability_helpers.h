// Shared pieces of the reliability tests: game processes that can be killed, checks of a store
// file's consistency, and what a scene dump shows of the board.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Store.h"

namespace reliability {

using StoreValues = std::map<std::string, engine::Store::Value>;

// The values of DATA_DIR/store.json: none when the file is absent; `damaged` is set (and the
// values empty) when it exists but does not parse as a store.
struct StoreFile {
    bool present = false;
    bool damaged = false;
    StoreValues values;
};
StoreFile readStoreFile(const std::string& dataDir);
// The value of `key` when it is stored with type T; none when absent or of another type.
template <typename T>
std::optional<T> valueOf(const StoreValues& values, const char* key) {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    const T* v = std::get_if<T>(&it->second);
    return v ? std::optional<T>(*v) : std::nullopt;
}
// A whole file's bytes; empty when it cannot be read.
std::string slurp(const std::string& path);
// The temporary files a flush left in DATA_DIR (one killed inside a flush leaves one).
std::vector<std::string> storeTemporaries(const std::string& dataDir);

// Everything wrong with a stored state, one sentence each; empty for a state the game can have
// flushed: typed keys, a board text of 100 digits that obeys gravity and packing, a stage and
// scores that agree with each other and with the tiles already cleared.
std::vector<std::string> storeProblems(const StoreValues& values);

// The board the dump of a game screen shows: '0'..'4' where a visible tile picture sits, '9'
// elsewhere (positions as on the default 640 x 960 view).
std::string boardInDump(const nlohmann::json& dump);
// True when the dump holds a node of that name that is visible with all its parents.
bool showsNode(const nlohmann::json& dump, const std::string& name);
// The text of the label on the same line as the visible label `caption` ("Stage :"), or empty.
std::string valueBesideCaption(const nlohmann::json& dump, const std::string& caption);

// Arguments every reliability run passes: English buttons whatever the machine's locale.
std::vector<std::string> englishRun(std::vector<std::string> more = {});

// A game process started on a script, to be killed or waited for.
class GameProcess {
public:
    // `env` entries ("NAME=value") come on top of this process's environment.
    GameProcess(const std::string& dataDir, const std::string& scriptFile,
                const std::vector<std::string>& args, const std::string& logFile,
                const std::vector<std::string>& env = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // SIGKILL now; true when the process was still running (it had not exited yet).
    bool kill();
    // Whether it has not ended yet.
    bool running();
    // Sends a signal, if it is still running.
    void signal(int number);
    // Waits for the end: the exit status, or 128 + the signal.
    int wait();

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

// What one run of a kill chain plays, from the menu.
struct PlayPlan {
    bool continueStored = false;  // the stored game, else a new one
    bool earnStars = false;       // two rewarded videos first
    // Claim the daily bonus (the panel must show) and change both settings on the menu, then play
    // only double taps low on the board, where no dialog button lies: no star changes but the claim.
    bool claimBonus = false;
    // The stored game holds losingBoard(): its one move ends the stage short of the target, and the
    // continue dialog is paid for (with the videos' stars) before the moves.
    bool loseStage = false;
    int moves = 0;
};
// A full board with one move only, a pair at the bottom left, whose clear ends the stage.
std::string losingBoard();
// Otherwise the moves are double taps on random cells, dice and hammer blows, taps where the
// continue dialog's pay button sits, and both settings changed through the pause screen, all
// as taps, so the script stays valid on whatever screen a move has led to.
std::string playScript(std::mt19937& rng, const PlayPlan& plan);

// The environment entries that preload the slow disk into the game: every fsync of a file takes
// `delayMs` more, then waits, if `gate` is not empty, until that file exists (GATE.held shows one
// is waiting).
std::vector<std::string> slowDisk(int delayMs, const std::string& gate = "");

// Waits (checking every 10 ms, up to a minute, for slow machines) until `done` holds; whether it did.
bool eventually(const std::function<bool()>& done);

// An integer from the environment, or `fallback` when unset or not a positive number.
int envCount(const char* name, int fallback);

}  // namespace reliability
