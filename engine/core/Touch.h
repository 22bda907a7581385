// One-by-one touch listeners attached to nodes.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/Types.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;  // design coordinates, origin bottom-left
};

// A listener belongs to one node and receives touches by scene-graph priority: the node drawn on
// top gets a touch first. onBegan returning true claims the touch (moved/ended then go to it);
// with swallow set, a claimed touch reaches no listener below. A node that is not visible in the
// tree receives nothing.
struct TouchListener {
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    bool swallow = false;
};
using TouchListenerPtr = std::shared_ptr<TouchListener>;

}  // namespace engine
