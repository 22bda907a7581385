// Pictures the software renderer copies at another size than their own, kept stretched at that
// size.
#include "engine/backend/ScaledCopies.h"

#include <SDL.h>

#include "engine/backend/Canvas.h"
#include "engine/backend/SpriteRaster.h"

namespace engine {

// Entries without a texture own nothing. SDL frees a renderer's textures along with it, so this
// must run while the renderer still exists.
ScaledCopies::~ScaledCopies() {
    for (const Entry& e : recent_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Texture* ScaledCopies::at(SDL_Texture* texture, uint64_t id, int w, int h) {
    // The product is taken in long so that large sizes do not overflow an int. 128 x 128 is 16384
    // and passes; 129 x 128 is 16512 and is refused without being remembered.
    if (w <= 0 || h <= 0 || long(w) * h > kMaxPixelsEach) return nullptr;
    const Key key{id, w, h};
    auto found = index_.find(key);
    if (found == index_.end()) {
        recent_.push_front({key, nullptr});
        index_.emplace(key, recent_.begin());
        makeRoom();
        return nullptr;
    }
    // Splicing moves the list node without invalidating iterators, so the one stored in index_
    // stays right.
    recent_.splice(recent_.begin(), recent_, found->second);
    Entry& e = *found->second;
    // If make failed earlier, the texture is still null and is tried again at each request.
    if (!e.texture) {
        e.texture = make(texture, w, h);
        if (e.texture) pixels_ += long(w) * h;
        // This entry is now at the front and makeRoom never removes the front one, so the texture
        // returned is still alive.
        makeRoom();
    }
    return e.texture;
}

// Sampled by SpriteRaster as an upright copy onto (0, 0, w, h): its pixels are translated alike
// wherever the copy lands at whole pixels.
SDL_Texture* ScaledCopies::make(SDL_Texture* texture, int w, int h) const {
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (SDL_QueryTexture(texture, &format, &access, &tw, &th) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || !Canvas::keepsArgbColours(format) ||
        SDL_GetTextureScaleMode(texture, &mode) != 0 || mode != SDL_ScaleModeLinear)
        return nullptr;
    SDL_Texture* made = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    void* from = nullptr;
    void* to = nullptr;
    int fromPitch = 0, toPitch = 0;
    if (!made || SDL_LockTexture(texture, nullptr, &from, &fromPitch) != 0) {
        if (made) SDL_DestroyTexture(made);
        return nullptr;
    }
    const bool locked = SDL_LockTexture(made, nullptr, &to, &toPitch) == 0;
    if (locked) {
        // Pitches come in bytes and are divided by 4 because the raster counts in 32-bit pixels.
        const SpriteRaster::Pixels src{static_cast<const uint32_t*>(from), fromPitch / 4, tw, th,
                                       format != SDL_PIXELFORMAT_ARGB8888};
        SpriteRaster::Placement placement;
        placement.dst = {0.f, 0.f, float(w), float(h)};
        placement.smooth = true;
        SpriteRaster::raster(src, placement, {0, 0, w, h}, static_cast<uint32_t*>(to), toPitch / 4);
        SDL_UnlockTexture(made);
    }
    // The source was locked whether or not the new texture could be, so it is unlocked on both
    // paths.
    SDL_UnlockTexture(texture);
    if (!locked) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    return made;
}

void ScaledCopies::makeRoom() {
    while (recent_.size() > 1 && (recent_.size() > kMaxSizes || pixels_ > kMaxPixels)) {
        const Entry& last = recent_.back();
        if (last.texture) {
            // Only entries with a texture were added to pixels_, so only those are subtracted.
            pixels_ -= long(last.key.w) * last.key.h;
            SDL_DestroyTexture(last.texture);
        }
        // The key lies inside the list node, so the index entry must go before the node does.
        index_.erase(last.key);
        recent_.pop_back();
    }
}

}  // namespace engine
