// Pictures as textures of one SDL renderer: decoded once (in the background when a decoder is
// given), stored at the size they are drawn at when asked to, and released when unused.
#include "engine/backend/TextureCache.h"

#include <SDL.h>

#include <algorithm>

#include "engine/backend/DrawList.h"
#include "engine/backend/PictureDecoder.h"
#include "engine/backend/RendererChoice.h"
#include "engine/backend/SpriteRaster.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

// Each name maps to an entry holding its file paths, its texture and the source that texture was
// made from. Requests go through entry(), which stamps the time of use, then wanted() compares
// that source with what source() gives at the current scale. A mismatch leads to a decode, on the
// calling thread or through the decoder, and both routes end in install(). Stamps come from now_,
// which collectDecoded() moves on, so releaseUnused() measures age correctly only if that runs
// every frame.
double now() { return static_cast<double>(SDL_GetTicks64()) / 1000.0; }

// Where a picture's twin at twice the design density lies, relative to the asset folders.
const std::string kDoubleDensityFolder = "2x/";

}  // namespace

TextureCache::TextureCache(SDL_Renderer* renderer, std::shared_ptr<PictureDecoder> decoder,
                           uint32_t opaqueFormat, bool smooth)
    : renderer_(renderer),
      decoder_(std::move(decoder)),
      opaqueFormat_(opaqueFormat),
      smooth_(smooth),
      readable_(isSoftwareRenderer(renderer)),
      now_(now()) {}

// Tries the most specific kind of texture first and falls back to SDL's own conversion when one
// cannot be made. The surface stays the caller's to free.
SDL_Texture* TextureCache::textureOf(SDL_Surface* surface, bool opaque) {
    if (readable_) {
        const uint32_t format = opaque ? opaqueFormat_ : 0;
        if (SDL_Texture* t = SpriteRaster::readableTexture(renderer_, surface, format)) return t;
    }
    // The rows are uploaded below without conversion, so the colour bits must already sit where
    // opaqueFormat_ expects them.
    const bool sameBits = opaque && opaqueFormat_ &&
                          surface->format->format == SDL_PIXELFORMAT_ARGB8888 &&
                          Canvas::keepsArgbColours(opaqueFormat_);
    if (!sameBits) return SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_Texture* t = SDL_CreateTexture(renderer_, opaqueFormat_, SDL_TEXTUREACCESS_STATIC,
                                       surface->w, surface->h);
    if (t && SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    return t ? t : SDL_CreateTextureFromSurface(renderer_, surface);
}

TextureCache::~TextureCache() { clear(); }

void TextureCache::clear() {
    for (auto& [name, e] : entries_)
        if (e.picture.texture) SDL_DestroyTexture(e.picture.texture);
    entries_.clear();
}

// Zero, negative and NaN scales become 1. Nothing is decoded here: wanted() notices the new source
// at the next request.
void TextureCache::setScale(float scale) { scale_ = scale > 0.f ? scale : 1.f; }

// With a twin, scale 1.5 gives the twin at 0.75, and scales 2 and 3 both give it at 1, so moving
// between those two decodes nothing again. Without a twin, 1.5 gives the plain file at 1.
TextureCache::Source TextureCache::source(const Entry& e) const {
    if (scale_ > 1.f && !e.twin.empty()) return {e.twin, std::min(scale_ / 2.f, 1.f)};
    return {e.path, std::min(scale_, 1.f)};
}

// The reference survives later insertions, since an unordered_map never moves its elements; only
// erasing the entry invalidates it.
TextureCache::Entry& TextureCache::entry(const std::string& name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        it = entries_.emplace(name, Entry{}).first;
        it->second.path = Resources::shared().fullPath(name);
        it->second.twin = Resources::shared().fullPath(kDoubleDensityFolder + name);
        if (it->second.path.empty()) {
            logError("picture: \"%s\" not found", name.c_str());
            it->second.failed = true;
        }
    }
    it->second.lastUsed = now_;
    return it->second;
}

// A failure leaves any earlier texture in place, and wanted() then stays false, so that texture
// goes on being returned.
void TextureCache::install(Entry& e, const std::string& name, PictureDecoder::Result decoded,
                           const Source& from) {
    SDL_Surface* surface = decoded.surface;
    if (!surface) {
        logError("picture: cannot decode \"%s\": %s", from.path.c_str(), decoded.error.c_str());
        e.failed = true;
        return;
    }
    SDL_Texture* texture = textureOf(surface, decoded.opaque);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        logError("picture: cannot make a texture of \"%s\": %s", name.c_str(), SDL_GetError());
        e.failed = true;
        return;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (smooth_) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (e.picture.texture) SDL_DestroyTexture(e.picture.texture);
    e.picture = {texture, newTextureId(), w, h, decoded.opaque, decoded.clear};
    e.madeFrom = from;
}

const TextureCache::Picture& TextureCache::picture(const std::string& name) {
    Entry& e = entry(name);
    if (!wanted(e)) return e.picture;
    const Source from = source(e);
    if (e.picture.texture &&
        decoder_) {  // at another scale: keep drawing it until the new one is ready
        decoder_->request(from.path, from.scale);
        return e.picture;
    }
    // The same decode is already under way, so waiting for it avoids doing the work twice.
    // collectDecoded() may fill this entry; if it is still wanted afterwards, it is decoded here.
    if (decoder_ && decoder_->busy(from.path, from.scale)) {
        decoder_->wait(from.path, from.scale);
        collectDecoded();
        if (!wanted(e)) return e.picture;
    }
    install(e, name, PictureDecoder::decode(from.path, from.scale), from);
    return e.picture;
}

const TextureCache::Picture* TextureCache::ifReady(const std::string& name) {
    Entry& e = entry(name);
    // A failed entry also returns non-null, with a null texture, so callers do not wait for it
    // forever. Without a decoder, a texture at an older scale is returned as it is.
    if (!wanted(e) || (e.picture.texture && !decoder_)) return &e.picture;
    if (!decoder_) return &picture(name);
    const Source from = source(e);
    decoder_->request(from.path, from.scale);
    return e.picture.texture ? &e.picture : nullptr;
}

void TextureCache::prefetch(const std::string& name) {
    Entry& e = entry(name);
    if (!decoder_ || !wanted(e)) return;
    const Source from = source(e);
    decoder_->request(from.path, from.scale);
}

// Uses find() rather than entry(), so an unknown name creates no entry.
void TextureCache::keep(const std::string& name) {
    if (auto it = entries_.find(name); it != entries_.end()) it->second.lastUsed = now_;
}

void TextureCache::collectDecoded() {
    // Taken before the early return, because ageing needs the time even without a decoder.
    now_ = now();
    if (!decoder_) return;
    for (PictureDecoder::Finished& f : decoder_->takeFinished()) {
        const Source made{f.path, f.scale};
        // Results carry only a path and scale, so the entry is found by what it would be made from
        // now; a result for an earlier scale normally matches none.
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const auto& kv) { return source(kv.second) == made; });
        if (it == entries_.end() || !wanted(it->second)) {
            SDL_FreeSurface(f.result.surface);  // released meanwhile, or made for an older size
            continue;
        }
        install(it->second, it->first, f.result, made);
    }
}

// With now_ at 100 and 30 seconds, an entry last used at 69 goes and one used at exactly 70 stays.
// Failed entries are kept, so a missing file is not looked up and logged again. Picture references
// to released entries become invalid.
void TextureCache::releaseUnused(double seconds) {
    const double before = now_ - seconds;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.failed && it->second.lastUsed < before) {
            if (it->second.picture.texture) SDL_DestroyTexture(it->second.picture.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
