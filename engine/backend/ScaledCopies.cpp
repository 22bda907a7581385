// Pictures the software renderer copies at another size than their own, kept stretched at that
// size.
#include "engine/backend/ScaledCopies.h"

#include <SDL.h>

namespace engine {

ScaledCopies::~ScaledCopies() {
    for (const Entry& e : recent_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

SDL_Texture* ScaledCopies::at(SDL_Texture* texture, uint64_t id, int w, int h) {
    if (w <= 0 || h <= 0 || long(w) * h > kMaxPixelsEach) return nullptr;
    const Key key{id, w, h};
    auto found = index_.find(key);
    if (found == index_.end()) {
        recent_.push_front({key, nullptr});
        index_.emplace(key, recent_.begin());
        makeRoom();
        return nullptr;
    }
    recent_.splice(recent_.begin(), recent_, found->second);
    Entry& e = *found->second;
    if (!e.texture) {
        e.texture = make(texture, w, h);
        if (e.texture) pixels_ += long(w) * h;
        makeRoom();
    }
    return e.texture;
}

// SDL's linear copy at another size stretches the picture into one of the target size and the
// picture's format, then copies that with the blending and modulation asked for: the same stretch
// into a texture of that size and format, with nothing blended or modulated, gives those pixels.
SDL_Texture* ScaledCopies::make(SDL_Texture* texture, int w, int h) const {
    Uint32 format = 0;
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0 ||
        SDL_BYTESPERPIXEL(format) != 4 || format == SDL_PIXELFORMAT_ARGB2101010 ||
        SDL_GetTextureScaleMode(texture, &mode) != 0 || mode != SDL_ScaleModeLinear)
        return nullptr;
    SDL_Texture* made = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!made) return nullptr;
    // Drawn plain; SceneRenderer sets the blending and modulation again at each copy.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(renderer_);
    SDL_SetRenderTarget(renderer_, made);
    const bool drawn = SDL_RenderCopy(renderer_, texture, nullptr, nullptr) == 0;
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
    if (!drawn) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    return made;
}

void ScaledCopies::makeRoom() {
    while (recent_.size() > 1 && (recent_.size() > kMaxSizes || pixels_ > kMaxPixels)) {
        const Entry& last = recent_.back();
        if (last.texture) {
            pixels_ -= long(last.key.w) * last.key.h;
            SDL_DestroyTexture(last.texture);
        }
        index_.erase(last.key);
        recent_.pop_back();
    }
}

}  // namespace engine
