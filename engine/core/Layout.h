// Loads layout files (".csb", our JSON format, see docs/layout-format.md) into node trees.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Timeline.h"

namespace engine {

class Layout {
public:
    // A fresh node tree for the file; parsed files are cached by name. A missing or malformed
    // file gives an empty node and one log line naming the file.
    static NodePtr load(const std::string& file);
    // The file's timeline as a fresh action, or null when it has none.
    static TimelinePtr loadTimeline(const std::string& file);
    // Every picture the file's nodes and timeline show, each once; empty for a bad file.
    static std::vector<std::string> pictures(const std::string& file);
    // Parses and caches without building, to warm the cache; false when the file is bad.
    static bool preload(const std::string& file);
    // Checks a file: empty when it is valid, else a one-line reason.
    static std::string validate(const std::string& file);
    // Parses layout text (for fuzzing and tests); empty on success, else the reason.
    static std::string validateText(const std::string& json);
    static void clearCache();
};

}  // namespace engine
