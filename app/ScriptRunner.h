// Drives the game from a script of timed taps, button presses, keys, rewards, screenshots and
// dumps.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Key.h"
#include "engine/core/Types.h"

class ScriptRunner {
public:
    struct Command {
        enum class Kind { Wait, Tap, Press, Key, Reward, Screenshot, Dump, Quit };
        Kind kind;
        double seconds = 0;
        engine::Vec2 point;
        std::string text;  // button name or file
        engine::KeyEvent key;
        int line = 0;
    };

    // Parses a whole script; false with `error` naming the line when a line is malformed.
    bool load(const std::string& text, std::string& error);
    bool loadFile(const std::string& path, std::string& error);

    // Carries out every command that is due, given the virtual time that has passed since the
    // last call. Returns false when the script has ended (its end or `quit`) or failed.
    bool update(double dt);
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    bool finished() const { return next_ >= commands_.size() || quit_; }

    // Delivers a watched rewarded video (the host's part); set by start-up.
    void setRewardHandler(std::function<void()> fn) { reward_ = std::move(fn); }

    const std::vector<Command>& commands() const { return commands_; }

private:
    bool run(const Command& c);
    bool press(const Command& c);
    std::vector<Command> commands_;
    size_t next_ = 0;
    double waitLeft_ = 0;
    bool quit_ = false;
    std::string error_;
    std::function<void()> reward_;
};
