// Writes a node tree as JSON: per node its name, kind, visibility, world position, bounds in frame
// pixels, scale, opacity, label text, picture file and children.
#pragma once

#include <string>

#include "engine/core/Node.h"

namespace SceneDump {
std::string toJson(const engine::Node& root);
bool writeFile(const engine::Node& root, const std::string& path);
}  // namespace SceneDump
