// Script parsing and execution: every line is checked before the run starts; a line that cannot be
// carried out stops the run with a message naming it.
#include "app/ScriptRunner.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/SceneDump.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Renderer.h"

namespace {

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
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return load(ss.str(), error);
}

bool ScriptRunner::load(const std::string& text, std::string& error) {
    commands_.clear();
    next_ = 0;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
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
            if (w.size() != 2 || !parseNumber(w[1], c.seconds) || c.seconds < 0 || c.seconds > 86400)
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
        } else if (verb == "reward" && w.size() == 1) {
            c.kind = Command::Kind::Reward;
        } else if (verb == "screenshot" || verb == "dump") {
            if (w.size() != 2) return bad("'" + verb + "' needs one file name");
            c.kind = verb == "dump" ? Command::Kind::Dump : Command::Kind::Screenshot;
            c.text = w[1];
        } else if (verb == "quit" && w.size() == 1) {
            c.kind = Command::Kind::Quit;
        } else {
            return bad("unknown command '" + line + "'");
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
        // A finger cannot reach the screen while scenes change: a tap or press waits for the
        // transition to end, so a script means the same at any frame rate.
        bool touches = c.kind == Command::Kind::Tap || c.kind == Command::Kind::Press;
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
        case Command::Kind::Reward:
            if (!reward_) return fail("no host to deliver a reward");
            reward_();
            return true;
        case Command::Kind::Screenshot:
            if (!director.renderer()) return fail("no renderer for a screenshot");
            director.renderer()->drawFrame();
            if (!director.renderer()->saveScreenshot(c.text)) return fail("cannot write " + c.text);
            return true;
        case Command::Kind::Dump: {
            auto scene = director.getRunningScene();
            if (!scene) return fail("no running scene to dump");
            if (!SceneDump::writeFile(*scene, c.text)) return fail("cannot write " + c.text);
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
        error_ = "script line " + std::to_string(c.line) + ": no visible button '" + c.text + "'";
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
