// Rendered label texts as textures of one SDL renderer, kept while they are drawn, so an unchanged
// label is not rendered again every frame.
#include "engine/backend/LabelTextureCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/backend/DrawList.h"
#include "engine/backend/FontCache.h"
#include "engine/backend/RendererChoice.h"
#include "engine/backend/SpriteRaster.h"
#include "engine/core/Label.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

// Everything that decides a label's pixels, as bytes (written into `key`, reused frame to frame).
void keyOf(const Label& label, float scale, std::string& key) {
    const Color4B& c = label.getTextColor();
    const Color4B& o = label.getOutlineColor();
    const float size = label.getFontSize();
    const int outline = label.getOutlineWidth();
    // The zero bytes mark where text and font name end: without them "ab" with "c" and "a" with
    // "bc" would give the same key.
    key.assign(label.getString());
    key += '\0';
    key += label.getFont();
    key += '\0';
    // Numbers go in as raw bytes, so sizes that differ in the last bit count as different.
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    const uint8_t look[] = {c.r, c.g, c.b, c.a, o.r, o.g, o.b, o.a};
    key.append(reinterpret_cast<const char*>(look), sizeof look);
    key.append(reinterpret_cast<const char*>(&outline), sizeof outline);
    // The same label at two scales has two entries; the one no longer drawn ages out in
    // evictUnused().
    key.append(reinterpret_cast<const char*>(&scale), sizeof scale);
}

SDL_Surface* renderText(TTF_Font* font, const std::string& text, const Color4B& c) {
    return TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{c.r, c.g, c.b, c.a});
}

// The text in its colour over the same text drawn `outline` pixels thicker (by the font `thick`)
// in the outline colour.
SDL_Surface* renderOutlined(TTF_Font* font, TTF_Font* thick, const Label& label, int outline) {
    // The outline font adds its thickness on every side, so the front text goes `outline` pixels
    // in from the left and top to sit centred on the back.
    SDL_Surface* back = renderText(thick, label.getString(), label.getOutlineColor());
    SDL_Surface* front = renderText(font, label.getString(), label.getTextColor());
    if (back && front) {
        SDL_Rect at{outline, outline, front->w, front->h};
        // Blending lets the smoothed edges of the front text mix with the outline colour beneath
        // instead of replacing it.
        SDL_SetSurfaceBlendMode(front, SDL_BLENDMODE_BLEND);
        SDL_BlitSurface(front, nullptr, back, &at);
    }
    if (front) SDL_FreeSurface(front);
    return back;
}

}  // namespace

LabelTextureCache::LabelTextureCache(SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts,
                                     bool smooth)
    : renderer_(renderer),
      fonts_(std::move(fonts)),
      smooth_(smooth),
      readable_(isSoftwareRenderer(renderer)) {}

// Must run while the renderer still exists, because destroying an SDL renderer also frees its
// textures.
LabelTextureCache::~LabelTextureCache() { clear(); }

void LabelTextureCache::clear() {
    for (auto& [key, e] : entries_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    entries_.clear();
}

// Renders only when the key is new. A failed render is stored too, with a null texture, so a label
// that cannot be drawn is not tried and logged again each frame while it stays in use.
const LabelTextureCache::Entry* LabelTextureCache::texture(const Label& label, uint64_t frame) {
    // SDL_ttf reports zero-width text as an error, which would be logged as a failed render.
    if (label.getString().empty()) return nullptr;
    keyOf(label, scale_, key_);
    auto it = entries_.find(key_);
    if (it == entries_.end()) it = entries_.emplace(key_, render(label)).first;
    it->second.lastUsed = frame;
    return it->second.texture ? &it->second : nullptr;
}

void LabelTextureCache::evictUnused(uint64_t frame, uint64_t unusedFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // With unusedFrames 60, an entry last used in frame 100 is kept through frame 160 and
        // dropped in 161. Adding on the left avoids the unsigned wrap that frame - unusedFrames
        // would have in the first frames.
        if (it->second.lastUsed + unusedFrames < frame) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

// Every early return gives an entry without a texture, which texture() turns into null.
LabelTextureCache::Entry LabelTextureCache::render(const Label& label) {
    Entry e;
    ++renders_;
    const std::string path = Resources::shared().fullPath(label.getFont());
    if (path.empty()) {
        logError("label: font \"%s\" not found", label.getFont().c_str());
        return e;
    }
    // At one pixel a unit the sizes stay as they are; else rounded to whole pixels.
    const auto pixels = [this](float units) {
        // At scale 1.5, 15 units make 22.5 and so 23 pixels; the minimum of 1 keeps tiny sizes
        // from rounding to nothing.
        return scale_ == 1.f ? units : std::max(1.f, std::round(units * scale_));
    };
    const float size = pixels(label.getFontSize());
    TTF_Font* font = fonts_->font(path, size);
    if (!font) return e;
    // Zero is kept apart because pixels() would raise it to 1 at other scales, giving plain labels
    // an outline.
    const int outline =
        label.getOutlineWidth() > 0 ? static_cast<int>(pixels(float(label.getOutlineWidth()))) : 0;
    // Opening this second font may close another, but not `font`, which was asked for just before
    // and so is the most recent.
    TTF_Font* thick = outline > 0 ? fonts_->font(path, size, outline) : nullptr;
    SDL_Surface* s = thick ? renderOutlined(font, thick, label, outline)
                           : renderText(font, label.getString(), label.getTextColor());
    if (!s) {
        logError("label: cannot render \"%s\": %s", label.getString().c_str(), TTF_GetError());
        return e;
    }
    if (readable_) e.texture = SpriteRaster::readableTexture(renderer_, s);
    // Used for other renderers, and as the fallback when no readable texture could be made.
    if (!e.texture) e.texture = SDL_CreateTextureFromSurface(renderer_, s);
    // A new id for each render lets DrawItem::looksLike() tell this texture from an earlier one at
    // the same address.
    e.id = newTextureId();
    e.width = s->w;
    e.height = s->h;
    e.outline = outline;
    e.scale = scale_;
    SDL_FreeSurface(s);
    if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    if (e.texture && smooth_) SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    return e;
}

}  // namespace engine
