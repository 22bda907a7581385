// Node tree dumps for scripts and bug reports.
#include "app/SceneDump.h"

#include <nlohmann/json.hpp>

#include "engine/core/Button.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/core/TempFile.h"

namespace {

nlohmann::json dumpNode(const engine::Node& n) {
    nlohmann::json j;
    j["name"] = n.getName();
    j["kind"] = n.kind();
    j["visible"] = n.isVisible();
    engine::Vec2 w = n.getWorldPosition();
    j["position"] = {w.x, w.y};
    j["scale"] = {n.getScaleX(), n.getScaleY()};
    j["opacity"] = n.getOpacity();
    if (auto* label = dynamic_cast<const engine::Label*>(&n)) j["text"] = label->getString();
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(&n)) j["picture"] = sprite->getFile();
    if (auto* button = dynamic_cast<const engine::Button*>(&n)) {
        j["picture"] = button->currentFile();
        j["enabled"] = button->isEnabled();
    }
    nlohmann::json children = nlohmann::json::array();
    for (const auto& c : n.getChildren()) children.push_back(dumpNode(*c));
    j["children"] = std::move(children);
    return j;
}

}  // namespace

std::string SceneDump::toJson(const engine::Node& root) {
    // Invalid UTF-8 in a label must not abort the dump: replace it.
    return dumpNode(root).dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Written beside the target and renamed over it, as screenshots are: a reader never sees half a
// dump, and no link at the name is written through.
bool SceneDump::writeFile(const engine::Node& root, const std::string& path) {
    const std::string text = toJson(root) + '\n';
    engine::TempFile file;
    return file.create(path, 0666) && file.write(text) && file.replaceTarget();
}
