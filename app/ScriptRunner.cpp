// Script parsing and execution: every line is checked before the run starts; a line that cannot be
// carried out stops the run with a message naming it.
#include "app/ScriptRunner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "app/SceneDump.h"
#include "engine/backend/SdlKeys.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"

namespace {

// No command needs more; a longer line is no script (a device or a binary file read by mistake).
constexpr size_t kMaxLineBytes = 4096;
constexpr size_t kMaxScriptBytes = 16u << 20;

std::string lineTooLong(int number) {
    return "script line " + std::to_string(number) + ": longer than " +
           std::to_string(kMaxLineBytes) + " bytes";
}

// The length of the UTF-8 sequence that starts `text` at `i` (a printable character), or 0.
size_t printableSequence(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    const unsigned char second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90) ||
        (lead == 0xC2 && second < 0xA0))  // overlong, surrogate, C1 control
        return 0;
    return length;
}

// Script text as a message may quote it: control bytes and bytes that are not UTF-8 become \xNN,
// so nothing a script holds can move the cursor or change the terminal the log is read on.
std::string printable(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t n = c >= 0x80 ? printableSequence(text, i) : 0) {
            out.append(text, i, n);
            i += n;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
            ++i;
        }
    }
    return out;
}

bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (*end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The topmost visible button of that name: the last one in drawing order.
engine::Button* topmostButton(engine::Node& node, const std::string& name, engine::Button* found) {
    if (!node.isVisible()) return found;
    auto* self = dynamic_cast<engine::Button*>(&node);
    bool selfDone = false;
    for (const auto& child : node.getChildren()) {
        if (!selfDone && child->getLocalZOrder() >= 0) {
            if (self && self->getName() == name) found = self;
            selfDone = true;
        }
        found = topmostButton(*child, name, found);
    }
    if (!selfDone && self && self->getName() == name) found = self;
    return found;
}

}  // namespace

bool ScriptRunner::loadFile(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read script " + printable(path) + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        error = "cannot read script " + printable(path) + ": it is a folder";
        return false;
    }
    // Read in pieces, checking as it comes: a device or a pipe may never end.
    std::string text;
    size_t lineStart = 0;
    int lines = 1;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = "cannot read script " + printable(path) + ": " + std::strerror(errno);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') continue;
            ++lines;
            lineStart = text.size() + static_cast<size_t>(i) + 1;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() - lineStart > kMaxLineBytes) error = lineTooLong(lines);
        if (text.size() > kMaxScriptBytes)
            error = "script " + printable(path) + ": larger than 16 MiB";
        if (!error.empty()) break;
    }
    ::close(fd);
    return error.empty() && load(text, error);
}

bool ScriptRunner::load(const std::string& text, std::string& error) {
    commands_.clear();
    next_ = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.size() > kMaxLineBytes) {
            error = lineTooLong(number);
            return false;
        }
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        auto bad = [&](const std::string& why) {
            error = "script line " + std::to_string(number) + ": " + why;
            return false;
        };
        Command c{};
        c.line = number;
        const std::string& verb = w[0];
        if (verb == "wait") {
            if (w.size() != 2 || !parseNumber(w[1], c.seconds) || c.seconds < 0 ||
                c.seconds > 86400)
                return bad("'wait' needs seconds between 0 and 86400");
            c.kind = Command::Kind::Wait;
        } else if (verb == "tap") {
            double x = 0, y = 0;
            if (w.size() != 3 || !parseNumber(w[1], x) || !parseNumber(w[2], y))
                return bad("'tap' needs two numbers X Y");
            c.kind = Command::Kind::Tap;
            c.point = {static_cast<float>(x), static_cast<float>(y)};
        } else if (verb == "press") {
            if (w.size() != 2) return bad("'press' needs one button name");
            c.kind = Command::Kind::Press;
            c.text = w[1];
        } else if (verb == "key") {
            const auto key = w.size() == 2 ? engine::keyFromName(w[1]) : std::nullopt;
            if (!key)
                return bad(
                    "'key' needs one SDL key name (Left, Right, Up, Down, Space, Return, Escape, "
                    "D, ...)");
            c.kind = Command::Kind::Key;
            c.key = *key;
        } else if (verb == "reward" && w.size() == 1) {
            c.kind = Command::Kind::Reward;
        } else if (verb == "screenshot" || verb == "dump") {
            if (w.size() != 2) return bad("'" + verb + "' needs one file name");
            c.kind = verb == "dump" ? Command::Kind::Dump : Command::Kind::Screenshot;
            c.text = w[1];
        } else if (verb == "quit" && w.size() == 1) {
            c.kind = Command::Kind::Quit;
        } else {
            return bad("unknown command '" + printable(line) + "'");
        }
        commands_.push_back(c);
    }
    return true;
}

bool ScriptRunner::update(double dt) {
    if (failed() || quit_) return false;
    waitLeft_ -= dt;
    if (waitLeft_ > 1e-9) return true;
    waitLeft_ = 0;
    while (next_ < commands_.size()) {
        const Command& c = commands_[next_];
        // A finger or a key cannot reach the screen while scenes change: a tap, press or key
        // waits for the transition to end, so a script means the same at any frame rate.
        bool touches = c.kind == Command::Kind::Tap || c.kind == Command::Kind::Press ||
                       c.kind == Command::Kind::Key;
        if (touches && engine::Director::shared().isInTransition()) return true;
        ++next_;
        if (!run(c)) return false;
        if (quit_) return false;
        if (c.kind == Command::Kind::Wait && c.seconds > 0) {
            waitLeft_ = c.seconds;
            return true;
        }
    }
    return false;
}

bool ScriptRunner::run(const Command& c) {
    auto& director = engine::Director::shared();
    auto fail = [&](const std::string& why) {
        error_ = "script line " + std::to_string(c.line) + ": " + why;
        return false;
    };
    switch (c.kind) {
        case Command::Kind::Wait:
            return true;
        case Command::Kind::Tap:
            director.touchBegan(0, c.point);
            director.touchEnded(0, c.point);
            return true;
        case Command::Kind::Press:
            return press(c);
        case Command::Kind::Key:
            director.keyPressed(c.key);
            return true;
        case Command::Kind::Reward:
            if (!reward_) return fail("no host to deliver a reward");
            reward_();
            return true;
        case Command::Kind::Screenshot:
            if (!director.renderer()) return fail("no renderer for a screenshot");
            director.renderer()->drawFrame();
            if (!director.renderer()->saveScreenshot(c.text))
                return fail("cannot write " + printable(c.text));
            return true;
        case Command::Kind::Dump: {
            auto scene = director.getRunningScene();
            if (!scene) return fail("no running scene to dump");
            if (!SceneDump::writeFile(*scene, c.text))
                return fail("cannot write " + printable(c.text));
            return true;
        }
        case Command::Kind::Quit:
            quit_ = true;
            return true;
    }
    return true;
}

bool ScriptRunner::press(const Command& c) {
    auto scene = engine::Director::shared().getRunningScene();
    engine::Button* button = scene ? topmostButton(*scene, c.text, nullptr) : nullptr;
    if (!button) {
        error_ = "script line " + std::to_string(c.line) + ": no visible button '" +
                 printable(c.text) + "'";
        return false;
    }
    // Pressed as a finger would: at its centre, through the touch dispatch, so a shield or a dialog
    // on top takes the touch exactly as it would from a player.
    const engine::Size& s = button->getContentSize();
    engine::Vec2 centre = button->convertToWorldSpace({s.width / 2, s.height / 2});
    auto& director = engine::Director::shared();
    director.touchBegan(0, centre);
    director.touchEnded(0, centre);
    return true;
}
