// Screen layout in the visible area and backdrops over the whole frame.
#include "screens/ScreenLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "screens/FrontendCommon.h"

namespace screenlayout {
namespace {

// The frame in the space of `node`'s parent (the space its position is given in); layouts are
// neither turned nor mirrored, so two corners give the rectangle.
engine::Rect frameAround(const engine::Node& node) {
    const engine::Rect frame = engine::Director::shared().getFrameRect();
    engine::Vec2 low = frame.origin;
    engine::Vec2 high = frame.origin + engine::Vec2{frame.size.width, frame.size.height};
    if (const engine::Node* parent = node.getParent()) {
        low = parent->convertToNodeSpace(low);
        high = parent->convertToNodeSpace(high);
    }
    return {{std::min(low.x, high.x), std::min(low.y, high.y)},
            {std::fabs(high.x - low.x), std::fabs(high.y - low.y)}};
}

// Places the node's box, scaled by (sx, sy), centred on the rectangle.
void centreOn(engine::Node& node, const engine::Rect& r, float sx, float sy) {
    const engine::Size& size = node.getContentSize();
    const engine::Vec2& anchor = node.getAnchorPoint();
    node.setScale(sx, sy);
    node.setPosition(r.origin.x + r.size.width / 2 + (anchor.x - 0.5f) * size.width * sx,
                     r.origin.y + r.size.height / 2 + (anchor.y - 0.5f) * size.height * sy);
}

void layBackdrops(engine::Node& node) {
    const std::string& name = node.getName();
    if (name == BACKGROUND)
        coverFrame(node);
    else if (name == SHADE)
        fillFrame(node);
    else if (name == TABLE_RAIL)
        repeatToFrameEdges(node);
    for (const auto& child : node.getChildren()) layBackdrops(*child);
}

}  // namespace

void fitLayout(engine::Node& root) {
    root.setPositionX((engine::Director::shared().getVisibleSize().width - frontend::LAYOUT_WIDTH) /
                      2);
    layBackdrops(root);
}

void coverFrame(engine::Node& picture) {
    const engine::Size& size = picture.getContentSize();
    if (size.width <= 0.f || size.height <= 0.f) return;
    const engine::Rect frame = frameAround(picture);
    const float scale = std::max(frame.size.width / size.width, frame.size.height / size.height);
    centreOn(picture, frame, scale, scale);
}

void fillFrame(engine::Node& picture) {
    const engine::Size& size = picture.getContentSize();
    if (size.width <= 0.f || size.height <= 0.f) return;
    const engine::Rect frame = frameAround(picture);
    centreOn(picture, frame, frame.size.width / size.width, frame.size.height / size.height);
}

void repeatToFrameEdges(engine::Node& picture) {
    std::vector<engine::NodePtr> old;
    for (const auto& child : picture.getChildren())
        if (child->getName() == TABLE_RAIL_PART) old.push_back(child);
    for (const auto& child : old) child->removeFromParent();
    auto* sprite = dynamic_cast<engine::Sprite*>(&picture);
    const engine::Size& size = picture.getContentSize();
    if (!sprite || size.width <= 0.f || picture.getScaleX() <= 0.f) return;

    // How far the frame reaches beyond the picture on each side, in the picture's own units.
    const engine::Rect frame = frameAround(picture);
    const engine::Rect box = picture.getBoundingBox();
    const float unit = size.width * picture.getScaleX();
    const int left =
        std::max(static_cast<int>(std::ceil((box.origin.x - frame.origin.x) / unit)), 0);
    const int right = std::max(
        static_cast<int>(std::ceil(
            (frame.origin.x + frame.size.width - box.origin.x - box.size.width) / unit)),
        0);
    if (left == 0 && right == 0) return;
    // Beneath the copies, the picture stretched over all of them: where a renderer drawing at
    // whole pixels leaves a pixel between two copies, the rail's own colours show there.
    auto under = engine::Sprite::create(sprite->getFile());
    under->setName(TABLE_RAIL_PART);
    under->setAnchorPoint({0.f, 0.f});
    under->setPosition(-static_cast<float>(left) * size.width, 0.f);
    under->setScaleX(static_cast<float>(left + right + 1));
    picture.addChild(under, -1);
    for (int k = -left; k <= right; ++k) {
        if (k == 0) continue;
        auto part = engine::Sprite::create(sprite->getFile());
        part->setName(TABLE_RAIL_PART);
        part->setAnchorPoint({0.f, 0.f});
        part->setPosition(static_cast<float>(k) * size.width, 0.f);
        picture.addChild(part);
    }
}

}  // namespace screenlayout
