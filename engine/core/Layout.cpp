// Layout files: checking the JSON, caching parsed files, and building node trees and timelines.
#include "engine/core/Layout.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/Button.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Sprite.h"

namespace engine {

namespace {

using json = nlohmann::json;

// Turns layout JSON into node trees and timelines in two passes over the same builder. Text is
// first checked for nesting, parsed and run through buildNode without look-ups, and the result is
// cached per file as a Parsed record. Layout::load then builds a new tree from the cached JSON
// with real pictures and fonts, while timelines are copied from the cached one. Problems travel as
// a thrown LayoutError carrying a JSON path; the public functions turn it into a log line or a
// returned reason. The cache is shared between threads, so it is touched under cacheMutex.
constexpr int kMaxDepth = 64;
constexpr int kMaxNodes = 10000;
// Wide enough that the node limit speaks first in ordinary files: 64 nested nodes open 2 + 63 * 2
// = 128 brackets (document, root, then an array and an object per child level), plus one for a
// value array. That is well below 4 * 64 + 16 = 272, so a 65th level gets buildNode's message with
// its path.
constexpr int kMaxBracketNesting = 4 * kMaxDepth + 16;
// Caps the duration in frames and also, in buildTimeline, the number of keys in one track.
constexpr int kMaxFrame = 1000000;
const char* const kDefaultFont = "FZJZJT.ttf";

// Not derived from std::exception, so a handler for that type does not catch it; code that calls
// the builders needs a handler for LayoutError as well.
struct LayoutError {
    std::string reason;
};

// Does not return, so code after a failed check can rely on the condition. The reason reads like
// "root.children[2].size: must not be negative".
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw LayoutError{where + ": " + what};
}

// Rejects absurd nesting before the parser sees it.
void checkNesting(const std::string& text) {
    // A plain scan without recursion, so its own stack use does not grow with the input.
    // Unbalanced brackets pass here and are left for the parser to refuse.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string and brackets
            // in the rest of it stay uncounted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxBracketNesting) fail("document", "nested too deeply");
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
}

// Takes integers and fractions alike; strings and booleans are refused, not converted.
double number(const json& v, const std::string& where) {
    if (!v.is_number()) fail(where, "must be a number");
    const double d = v.get<double>();
    if (!std::isfinite(d)) fail(where, "must be a finite number");
    return d;
}

// The value must be written as an integer: 5.0 is refused because the parser stores it as floating
// point. The bounds are inclusive and are checked before the narrowing to int.
int integer(const json& v, const std::string& where, long lo, long hi) {
    if (!v.is_number_integer()) fail(where, "must be an integer");
    const auto i = v.get<long long>();
    if (i < lo || i > hi) {
        fail(where, "must be between " + std::to_string(lo) + " and " + std::to_string(hi));
    }
    return static_cast<int>(i);
}

// The length must match exactly, and a bad element is named by its index, as in
// "root.position[1]".
std::vector<float> numbers(const json& v, size_t count, const std::string& where) {
    if (!v.is_array() || v.size() != count) {
        fail(where, "must be an array of " + std::to_string(count) + " numbers");
    }
    std::vector<float> out;
    for (size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<float>(number(v[i], where + "[" + std::to_string(i) + "]")));
    }
    return out;
}

std::string text(const json& v, const std::string& where) {
    if (!v.is_string()) fail(where, "must be a string");
    return v.get<std::string>();
}

bool flag(const json& v, const std::string& where) {
    if (!v.is_boolean()) fail(where, "must be true or false");
    return v.get<bool>();
}

// Fractions are allowed and rounded to nearest, so 127.5 becomes 128. The range is checked before
// rounding, so 255.4 is refused although it would round to 255.
uint8_t byte(const json& v, const std::string& where) {
    const double d = number(v, where);
    if (d < 0 || d > 255) fail(where, "must be between 0 and 255");
    return static_cast<uint8_t>(std::lround(d));
}

std::vector<uint8_t> bytes(const json& v, size_t count, const std::string& where) {
    if (!v.is_array() || v.size() != count) {
        fail(where, "must be an array of " + std::to_string(count) + " values 0..255");
    }
    std::vector<uint8_t> out;
    for (size_t i = 0; i < count; ++i) out.push_back(byte(v[i], where + "[" + std::to_string(i) + "]"));
    return out;
}

// Returns null when the key is absent. A key present with a JSON null is returned like any other
// value and then fails the type check. Reading a missing key with [] on a const json is undefined,
// so callers test with this first. The pointer refers into obj and must not outlive it.
const json* field(const json& obj, const char* name) {
    auto it = obj.find(name);
    return it == obj.end() ? nullptr : &*it;
}

// Builds one node (and its subtree), checking the JSON as it goes. With `look` false it only
// checks: pictures and texts are not looked up. The pictures its sprites and buttons show go
// into `pictures` when given.
NodePtr buildNode(const json& j, const std::string& where, int depth, int& count, bool look,
                  std::set<std::string>* pictures = nullptr) {
    // Empty names mean "no picture" and are left out of the list.
    const auto shown = [pictures](const std::string& picture) {
        if (pictures && !picture.empty()) pictures->insert(picture);
    };
    // The root is depth 1, so level 64 is accepted and level 65 is refused. This stops the
    // recursion before it goes any deeper.
    if (depth > kMaxDepth) fail(where, "nodes nested deeper than " + std::to_string(kMaxDepth));
    // count is passed by reference through the whole recursion, so the limit covers the entire
    // tree and not one list of children.
    if (++count > kMaxNodes) fail(where, "more than " + std::to_string(kMaxNodes) + " nodes");
    if (!j.is_object()) fail(where, "a node must be an object");

    const std::string type = field(j, "type") ? text(j["type"], where + ".type") : "node";
    NodePtr node;
    if (type == "node") {
        node = Node::create();
    } else if (type == "sprite") {
        const std::string picture = field(j, "picture") ? text(j["picture"], where + ".picture") : "";
        shown(picture);
        // The checking pass does not hand the name to Sprite::create, so a picture that does not
        // exist is no reason to refuse the file.
        node = look ? Sprite::create(picture) : std::make_shared<Sprite>();
    } else if (type == "button") {
        // A button picture left out becomes an empty name; none of the three is required.
        auto pic = [&](const char* k) { return field(j, k) ? text(j[k], where + "." + k) : ""; };
        const std::string normal = pic("normal"), pressed = pic("pressed"), disabled = pic("disabled");
        for (const std::string* picture : {&normal, &pressed, &disabled}) shown(*picture);
        auto button = look ? Button::create(normal, pressed, disabled) : std::make_shared<Button>();
        if (auto* e = field(j, "enabled")) button->setEnabled(flag(*e, where + ".enabled"));
        node = button;
    } else if (type == "text") {
        const std::string str = field(j, "text") ? text(j["text"], where + ".text") : "";
        const std::string font = field(j, "font") ? text(j["font"], where + ".font") : kDefaultFont;
        float size = 24.f;
        if (auto* fs = field(j, "fontSize")) {
            size = static_cast<float>(number(*fs, where + ".fontSize"));
            // Tested after the conversion to float, so a tiny value such as 1e-60, which becomes
            // 0, is refused too.
            if (!(size > 0.f) || size > 1000.f) fail(where + ".fontSize", "must be in (0, 1000]");
        }
        // Label::create measures the text through Resources; the bare Label lets the checking pass
        // do without the font.
        auto label = look ? Label::create(str, font, size) : std::make_shared<Label>();
        if (auto* c = field(j, "textColor")) {
            auto b = bytes(*c, 4, where + ".textColor");
            label->setTextColor({b[0], b[1], b[2], b[3]});
        }
        if (auto* o = field(j, "outline")) {
            // Five bytes: four for the colour, then the width. [0, 0, 0, 255, 2] gives an outline
            // 2 units wide, and a last value of 0 gives none.
            auto b = bytes(*o, 5, where + ".outline");
            label->enableOutline({b[0], b[1], b[2], b[3]}, b[4]);
        }
        node = label;
    } else {
        fail(where + ".type", "unknown type \"" + type + "\"");
    }

    // From here on the fields apply to all four node types. A field left out keeps what the node
    // got when it was created, such as a label's centred anchor.
    if (auto* v = field(j, "name")) node->setName(text(*v, where + ".name"));
    if (auto* v = field(j, "size")) {
        auto s = numbers(*v, 2, where + ".size");
        if (s[0] < 0 || s[1] < 0) fail(where + ".size", "must not be negative");
        // On a text node this replaces the size Label::create measured, until setString is given a
        // different text and measures again.
        node->setContentSize({s[0], s[1]});
    }
    if (auto* v = field(j, "position")) {
        auto p = numbers(*v, 2, where + ".position");
        node->setPosition(p[0], p[1]);
    }
    if (auto* v = field(j, "anchor")) {
        auto a = numbers(*v, 2, where + ".anchor");
        node->setAnchorPoint({a[0], a[1]});
    }
    if (auto* v = field(j, "scale")) {
        // Either a pair for the two axes or one number for both.
        if (v->is_array()) {
            auto s = numbers(*v, 2, where + ".scale");
            node->setScale(s[0], s[1]);
        } else {
            node->setScale(static_cast<float>(number(*v, where + ".scale")));
        }
    }
    if (auto* v = field(j, "rotation")) node->setRotation(static_cast<float>(number(*v, where + ".rotation")));
    if (auto* v = field(j, "opacity")) node->setOpacity(byte(*v, where + ".opacity"));
    if (auto* v = field(j, "color")) {
        auto c = bytes(*v, 3, where + ".color");
        node->setColor({c[0], c[1], c[2]});
    }
    if (auto* v = field(j, "visible")) node->setVisible(flag(*v, where + ".visible"));
    if (auto* v = field(j, "z")) node->setLocalZOrder(integer(*v, where + ".z", -1000000, 1000000));

    if (auto* kids = field(j, "children")) {
        if (!kids->is_array()) fail(where + ".children", "must be an array");
        for (size_t i = 0; i < kids->size(); ++i) {
            // The path grows with each level, for example "root.children[2].children[0]", so an
            // error deep in the tree can be found in the file.
            const std::string at = where + ".children[" + std::to_string(i) + "]";
            // The child has read its own "z" by the time it returns, which is why its order can be
            // passed on to addChild.
            auto child = buildNode((*kids)[i], at, depth + 1, count, look, pictures);
            node->addChild(child, child->getLocalZOrder());
        }
    }
    return node;
}

// The track's property decides which field a key must have: "picture" for picture tracks, "value"
// for the others. Frames run from 0 to duration inclusive.
TimelineKey buildKey(const json& j, const std::string& property, int duration,
                     const std::string& where) {
    if (!j.is_object()) fail(where, "a key must be an object");
    TimelineKey key;
    if (!field(j, "frame")) fail(where, "needs a frame");
    key.frame = integer(j["frame"], where + ".frame", 0, duration);
    if (property == "picture") {
        if (!field(j, "picture")) fail(where, "needs a picture");
        key.picture = text(j["picture"], where + ".picture");
    } else {
        if (!field(j, "value")) fail(where, "needs a value");
        // Single values are arrays as well: a rotation key is written [90], not 90, and a position
        // key [10, 20]. A "visible" key takes a number, since true is not one.
        const size_t arity = property == "position" || property == "scale" ? 2 : 1;
        key.value = numbers(j["value"], arity, where + ".value");
    }
    if (auto* e = field(j, "ease")) {
        key.ease = text(*e, where + ".ease");
        if (key.ease != "linear" && key.ease != "quarticIn" && key.ease != "quarticOut" &&
            key.ease != "step") {
            fail(where + ".ease", "unknown ease \"" + key.ease + "\"");
        }
    }
    return key;
}

// The pictures of its "picture" tracks go into `pictures`.
TimelinePtr buildTimeline(const json& j, std::set<std::string>& pictures) {
    const std::string where = "timeline";
    if (!j.is_object()) fail(where, "must be an object");
    float fps = 60.f;
    if (auto* v = field(j, "fps")) {
        fps = static_cast<float>(number(*v, where + ".fps"));
        if (!(fps > 0.f) || fps > 1000.f) fail(where + ".fps", "must be in (0, 1000]");
    }
    if (!field(j, "duration")) fail(where, "needs a duration");
    // Read before the loop start and the tracks because both are checked against it: with a
    // duration of 60, a key at frame 61 is refused.
    const int duration = integer(j["duration"], where + ".duration", 0, kMaxFrame);
    const int loopStart =
        field(j, "loopStart") ? integer(j["loopStart"], where + ".loopStart", 0, duration) : 0;
    std::vector<TimelineTrack> tracks;
    if (auto* ts = field(j, "tracks")) {
        if (!ts->is_array()) fail(where + ".tracks", "must be an array");
        for (size_t i = 0; i < ts->size(); ++i) {
            const std::string at = where + ".tracks[" + std::to_string(i) + "]";
            const json& t = (*ts)[i];
            if (!t.is_object()) fail(at, "a track must be an object");
            TimelineTrack track;
            // The name is not looked up in the node tree here, so a track naming no existing node
            // still passes.
            track.node = field(t, "node") ? text(t["node"], at + ".node") : "";
            if (!field(t, "property")) fail(at, "needs a property");
            track.property = text(t["property"], at + ".property");
            static const char* const kProperties[] = {"position", "scale",   "rotation",
                                                      "opacity",  "visible", "picture"};
            // track.property is a std::string, so this compares characters and not pointers.
            if (std::find(std::begin(kProperties), std::end(kProperties), track.property) ==
                std::end(kProperties)) {
                fail(at + ".property", "unknown property \"" + track.property + "\"");
            }
            // The order of the tests matters: t["keys"] may be read only once field has found it.
            if (!field(t, "keys") || !t["keys"].is_array() || t["keys"].empty()) {
                fail(at + ".keys", "must be a non-empty array");
            }
            if (t["keys"].size() > static_cast<size_t>(kMaxFrame)) fail(at + ".keys", "too many keys");
            for (size_t k = 0; k < t["keys"].size(); ++k) {
                track.keys.push_back(buildKey(t["keys"][k], track.property, duration,
                                              at + ".keys[" + std::to_string(k) + "]"));
                // buildKey fills picture for picture tracks alone, so keys of other properties add
                // nothing.
                if (!track.keys.back().picture.empty()) pictures.insert(track.keys.back().picture);
            }
            tracks.push_back(std::move(track));
        }
    }
    return std::make_shared<Timeline>(fps, duration, loopStart, std::move(tracks));
}

// A checked file: its JSON, its timeline built once (null: it has none) and copied for each
// load, and the pictures it shows.
struct Parsed {
    // Kept after the check because each Layout::load builds its tree from it again.
    json doc;
    std::shared_ptr<const Timeline> timeline;
    // Sorted and without duplicates, since it is filled from a set.
    std::vector<std::string> pictures;
};

// Throws LayoutError for anything it refuses. The nesting check has to come before the parse, and
// the object check before the field look-ups. "format" and "version" may be left out but must
// match when present; "root" is required.
Parsed parseDocument(const std::string& textIn) {
    checkNesting(textIn);
    json doc;
    try {
        doc = json::parse(textIn);
    } catch (const json::exception& e) {
        // Rethrown as a LayoutError so that syntax errors carry a path and reason like the other
        // failures.
        fail("document", std::string("not valid JSON (") + e.what() + ")");
    }
    if (!doc.is_object()) fail("document", "must be a JSON object");
    if (auto* f = field(doc, "format")) {
        if (!f->is_string() || f->get<std::string>() != "lantilo-layout") {
            fail("format", "must be \"lantilo-layout\"");
        }
    }
    if (auto* v = field(doc, "version")) {
        if (!v->is_number_integer() || v->get<long long>() != 1) fail("version", "must be 1");
    }
    if (!field(doc, "root")) fail("document", "needs a root node");
    // A checking pass over every field that notes the pictures; the tree it makes is thrown away.
    int count = 0;
    std::set<std::string> pictures;
    buildNode(doc["root"], "root", 1, count, false, &pictures);
    TimelinePtr timeline;
    // Adds to the set the tree pass has filled, so a picture used by both a sprite and a track is
    // listed once.
    if (auto* t = field(doc, "timeline")) timeline = buildTimeline(*t, pictures);
    return {std::move(doc), std::move(timeline), {pictures.begin(), pictures.end()}};
}

// The map has no locking of its own; hold cacheMutex around each use.
std::map<std::string, std::shared_ptr<const Parsed>>& cache() {
    static std::map<std::string, std::shared_ptr<const Parsed>> files;
    return files;
}

// Layouts may be checked on another thread (the start-up asset check) while screens load them.
std::mutex& cacheMutex() {
    static std::mutex m;
    return m;
}

// The parsed, checked file, or the reason it is unusable.
std::shared_ptr<const Parsed> document(const std::string& file, std::string& reason) {
    // Held through reading and parsing, so two threads asking for the same file parse it once and
    // the second waits. Code reached from here must not call back into document or clearCache,
    // since the mutex is not recursive.
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto& files = cache();
    // A hit returns without touching the disk, so a file changed since then is not noticed until
    // clearCache.
    if (auto it = files.find(file); it != files.end()) return it->second;
    auto textIn = Resources::shared().readFile(file);
    if (!textIn) {
        reason = "file not found";
        return nullptr;
    }
    try {
        auto doc = std::make_shared<const Parsed>(parseDocument(*textIn));
        // Stored after the parse has succeeded. A failed file leaves no entry and is read again on
        // the next request.
        files[file] = doc;
        return doc;
    } catch (const LayoutError& e) {
        reason = e.reason;
    } catch (const std::exception& e) {
        reason = e.what();
    }
    return nullptr;
}

}  // namespace

// Does not return null for an unusable file: the reason is logged and the caller gets an empty
// node. Each call builds a separate tree, so changing one does not affect another.
NodePtr Layout::load(const std::string& file) {
    std::string reason;
    auto doc = document(file, reason);
    if (doc) {
        try {
            int count = 0;
            return buildNode(doc->doc["root"], "root", 1, count, true);
        } catch (const LayoutError& e) {
            reason = e.reason;
        }
    }
    logError("layout %s: %s", file.c_str(), reason.c_str());
    return Node::create();
}

// Null has two meanings: the file is unusable, which is logged, or it has no timeline, which is
// not.
TimelinePtr Layout::loadTimeline(const std::string& file) {
    std::string reason;
    auto doc = document(file, reason);
    if (!doc) {
        logError("layout %s: %s", file.c_str(), reason.c_str());
        return nullptr;
    }
    return doc->timeline ? std::make_shared<Timeline>(*doc->timeline) : nullptr;
}

// An empty list can mean either a layout without pictures or an unusable file; the log tells them
// apart.
std::vector<std::string> Layout::pictures(const std::string& file) {
    std::string reason;
    auto doc = document(file, reason);
    if (doc) return doc->pictures;
    logError("layout %s: %s", file.c_str(), reason.c_str());
    return {};
}

// Puts the parsed file in the cache, so a later load skips reading and parsing. The pictures
// themselves are not loaded here.
bool Layout::preload(const std::string& file) {
    std::string reason;
    if (document(file, reason)) return true;
    logError("layout %s: %s", file.c_str(), reason.c_str());
    return false;
}

// Returns an empty string when the file is usable and logs nothing. It goes through the cache, so
// a file that passes stays cached for load, and one already cached is not read again.
std::string Layout::validate(const std::string& file) {
    std::string reason;
    return document(file, reason) ? std::string() : reason;
}

// Works on the given text alone, without the cache or its lock. An empty result means the text
// passed.
std::string Layout::validateText(const std::string& jsonText) {
    try {
        parseDocument(jsonText);
        return {};
    } catch (const LayoutError& e) {
        return e.reason;
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Records still in use elsewhere stay alive through their shared pointers; the next request for a
// file reads it again.
void Layout::clearCache() {
    std::lock_guard<std::mutex> lock(cacheMutex());
    cache().clear();
}

}  // namespace engine
