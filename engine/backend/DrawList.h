// One frame as a list of texture copies in drawing order: what the scene renderer draws, and
// what two frames are compared by to find the pixels that changed.
#pragma once

#include <SDL_rect.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/core/Types.h"

struct SDL_Texture;

namespace engine {

struct DrawItem {
    const void* node = nullptr;  // what drew it; a node draws at most one item a frame
    SDL_Texture* texture = nullptr;
    uint64_t textureId = 0;  // tells textures apart (an address may be reused); 0: none yet
    SDL_FRect dst{};         // frame pixels, origin top-left
    float angle = 0.f;       // degrees, clockwise, about the centre of dst
    bool mirrored = false;
    Color3B color;
    uint8_t alpha = 255;
    bool opaque = false;  // the texture is opaque everywhere: a copy at full alpha blends nothing
    SDL_Rect bounds{};    // every pixel the copy may touch, within the frame
    // A plain copy (upright, not mirrored) at another size than the texture's.
    bool stretched = false;
    // A stretched copy SDL draws: a clip rectangle that cuts it may move its pixels (SDL
    // re-derives the source part), so it is drawn whole or not at all.
    bool cutUnsafe = false;
    uint64_t since = 0;  // the frame in which it was last drawn differently (or first drawn)

    // The same pixels drawn the same way.
    bool looksLike(const DrawItem& o) const {
        return textureId == o.textureId && dst.x == o.dst.x && dst.y == o.dst.y &&
               dst.w == o.dst.w && dst.h == o.dst.h && angle == o.angle && mirrored == o.mirrored &&
               color == o.color && alpha == o.alpha;
    }
};

using DrawList = std::vector<DrawItem>;

// A fresh texture id, never 0 and never given twice in a run.
inline uint64_t newTextureId() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace engine
