// The keyboard focus as the player sees it: four white corners just outside a box (a button, a
// tile).
#pragma once

#include <memory>

#include "engine/core/Node.h"

class FocusMark;
using FocusMarkPtr = std::shared_ptr<FocusMark>;

class FocusMark : public engine::Node {
public:
    static constexpr const char* NAME = "keyFocus";
    static constexpr const char* PICTURE = "Public/focus_corner.png";

    static FocusMarkPtr create();
    // Puts the corners around the box from this mark's position to position + size.
    void surround(const engine::Size& box);
};
