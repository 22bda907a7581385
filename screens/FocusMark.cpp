// Four copies of one corner picture, turned by quarter turns about the corner's point.
#include "screens/FocusMark.h"

#include "engine/core/Sprite.h"

namespace {
// The picture's L begins this many units in from its top-left; that point goes on the corner.
constexpr float CORNER_INSET = 4.f;
// How far outside the box the corners stand.
constexpr float MARGIN = 4.f;
}  // namespace

FocusMarkPtr FocusMark::create() {
    auto mark = std::make_shared<FocusMark>();
    mark->setName(NAME);
    for (int turn = 0; turn < 4; ++turn) {
        auto corner = engine::Sprite::create(PICTURE);
        const engine::Size& size = corner->getContentSize();
        if (size.width > 0.f && size.height > 0.f)
            corner->setAnchorPoint({CORNER_INSET / size.width, 1.f - CORNER_INSET / size.height});
        corner->setRotation(90.f * static_cast<float>(turn));
        mark->addChild(corner);
    }
    return mark;
}

void FocusMark::surround(const engine::Size& box) {
    setContentSize(box);
    // Clockwise from the top-left corner, as the quarter turns go.
    const engine::Vec2 corners[] = {{-MARGIN, box.height + MARGIN},
                                    {box.width + MARGIN, box.height + MARGIN},
                                    {box.width + MARGIN, -MARGIN},
                                    {-MARGIN, -MARGIN}};
    const auto& children = getChildren();
    for (size_t i = 0; i < children.size() && i < 4; ++i) children[i]->setPosition(corners[i]);
}
