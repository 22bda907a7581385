// Node tree dumps for scripts and bug reports.
#include "app/SceneDump.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "engine/core/TempFile.h"

namespace {

float hundredths(float v) { return std::round(v * 100.f) / 100.f; }

// The node's content box after every transform, in frame pixels: [x, y, w, h] from the frame's
// top-left corner, as a screenshot shows it.
nlohmann::json frameBounds(const engine::Node& n) {
    const engine::Director& director = engine::Director::shared();
    const engine::Size& s = n.getContentSize();
    float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const engine::Vec2 corner :
         {engine::Vec2{0.f, 0.f}, engine::Vec2{s.width, 0.f}, engine::Vec2{0.f, s.height},
          engine::Vec2{s.width, s.height}}) {
        const engine::Vec2 px = director.designToFrame(n.convertToWorldSpace(corner));
        left = std::min(left, px.x);
        right = std::max(right, px.x);
        top = std::min(top, px.y);
        bottom = std::max(bottom, px.y);
    }
    return {hundredths(left), hundredths(top), hundredths(right - left), hundredths(bottom - top)};
}

nlohmann::json dumpNode(const engine::Node& n) {
    nlohmann::json j;
    j["name"] = n.getName();
    j["kind"] = n.kind();
    j["visible"] = n.isVisible();
    engine::Vec2 w = n.getWorldPosition();
    j["position"] = {w.x, w.y};
    j["bounds"] = frameBounds(n);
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
