// The rectangles of a frame whose pixels differ from the frame before: everything an item covered
// or covers that was added, removed, changed or drawn in another order.
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <vector>

#include "engine/backend/DrawList.h"

namespace engine {

class Damage {
public:
    // More rectangles than this are merged into fewer, larger ones.
    static constexpr size_t kMaxRects = 8;

    struct Changes {
        std::vector<SDL_Rect> rects;  // merged, none cutting an item that must be drawn whole
        size_t unchangedLead = 0;     // how many items, from the first, are drawn as before
    };
    // The changed rectangles of a width x height frame (none when nothing changed); marks each item
    // of `after` with the frame it last changed in (`frame` for those that changed now).
    static Changes between(const DrawList& before, DrawList& after, uint64_t frame, int width,
                           int height);
    // Grows rectangles over the whole of every item they would cut that must be drawn whole, and
    // merges overlapping or crowded ones; the last step of between().
    static void settle(std::vector<SDL_Rect>& rects, const DrawList& items, int width, int height);
};

}  // namespace engine
