// Pictures the software renderer copies at another size than their own, kept stretched at that
// size: an idle effect (a pulse) goes through the same few sizes again and again, and a copy at the
// picture's own size costs a fraction of one sampled anew.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class ScaledCopies {
public:
    // Larger stretched pictures are not kept; nor more than kMaxPixels in all (1 MiB), nor more
    // than kMaxSizes sizes remembered, the least recently used going first.
    static constexpr long kMaxPixelsEach = 128 * 128;
    static constexpr long kMaxPixels = 16 * kMaxPixelsEach;
    static constexpr size_t kMaxSizes = 256;

    explicit ScaledCopies(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ScaledCopies();
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;

    // `texture` (told apart by `id`) stretched to w x h with the pixels SpriteRaster samples for
    // an upright copy at whole pixels, readable as the picture is; made at the second time this
    // size is asked for (a size seen once, as in a scale animation's frames, is sampled where it
    // is drawn). Null when not kept: asked for the first time, too large, or not a readable
    // texture sampled linearly.
    SDL_Texture* at(SDL_Texture* texture, uint64_t id, int w, int h);

private:
    struct Key {
        uint64_t id;
        int w, h;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()(k.id * 0x9E3779B97F4A7C15ull ^ uint64_t(k.w) << 32 ^
                                         uint64_t(k.h));
        }
    };
    struct Entry {
        Key key;
        SDL_Texture* texture;  // null: asked for once so far, or cannot be kept
    };
    SDL_Texture* make(SDL_Texture* texture, int w, int h) const;
    // Forgets the least recently used sizes until the bounds hold.
    void makeRoom();

    SDL_Renderer* renderer_;
    std::list<Entry> recent_;  // the most recently used first
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> index_;
    long pixels_ = 0;
};

}  // namespace engine
