// Pictures the software renderer copies at another size than their own, kept stretched at that
// size.
#include "engine/backend/ScaledCopies.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

ScaledCopies::~ScaledCopies() {
    for (const Entry& e : entries_) SDL_DestroyTexture(e.texture);
}

SDL_Texture* ScaledCopies::at(SDL_Texture* texture, uint64_t id, int w, int h) {
    const long pixels = long(w) * h;
    if (w <= 0 || h <= 0 || pixels > kMaxPixelsEach) return nullptr;
    ++uses_;
    for (Entry& e : entries_) {
        if (e.id == id && e.w == w && e.h == h) {
            e.lastUsed = uses_;
            return e.texture;
        }
    }
    SDL_Texture* made = make(texture, w, h);
    if (!made) return nullptr;
    makeRoom(pixels);
    entries_.push_back({id, w, h, made, uses_});
    pixels_ += pixels;
    return made;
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

void ScaledCopies::makeRoom(long pixels) {
    while (!entries_.empty() && pixels_ + pixels > kMaxPixels) {
        auto oldest = std::min_element(
            entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.lastUsed < b.lastUsed; });
        pixels_ -= long(oldest->w) * oldest->h;
        SDL_DestroyTexture(oldest->texture);
        entries_.erase(oldest);
    }
}

}  // namespace engine
