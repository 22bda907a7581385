// Rendered label texts as textures of one SDL renderer, kept while they are drawn, so an unchanged
// label is not rendered again every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Types.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class FontCache;
class Label;

class LabelTextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t id = 0;
        int width = 0, height = 0;  // texture pixels
        int outline = 0;            // pixels of outline around the text on each side
        float scale = 1.f;          // texture pixels per design unit
        uint64_t lastUsed = 0;
    };

    // Smooth textures are sampled linearly where they are drawn at another size.
    // With the software renderer, textures are made so that SpriteRaster can read them.
    LabelTextureCache(SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts, bool smooth = false);
    ~LabelTextureCache();
    LabelTextureCache(const LabelTextureCache&) = delete;
    LabelTextureCache& operator=(const LabelTextureCache&) = delete;

    // Texts are rendered at `scale` pixels per design unit (1: one pixel a unit), so that they are
    // drawn at the pixels they were rasterised for.
    void setScale(float scale) { scale_ = scale > 0.f ? scale : 1.f; }
    // The texture of a label's text, font, size, text colour and outline at the current scale,
    // rendered on first use; null for an empty text or a font that cannot be opened.
    const Entry* texture(const Label& label, uint64_t frame);
    // Drops textures not used during the last `unusedFrames` frames before `frame`.
    void evictUnused(uint64_t frame, uint64_t unusedFrames);
    size_t size() const { return entries_.size(); }
    // How many texts have been rendered so far (cache misses).
    uint64_t renders() const { return renders_; }
    void clear();

private:
    Entry render(const Label& label);
    SDL_Renderer* renderer_;
    std::shared_ptr<FontCache> fonts_;
    bool smooth_;
    bool readable_;
    float scale_ = 1.f;
    std::unordered_map<std::string, Entry> entries_;
    std::string key_;  // scratch for the key of the label asked for
    uint64_t renders_ = 0;
};

}  // namespace engine
