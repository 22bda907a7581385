// Pictures the software renderer copies at another size than their own, kept stretched at that
// size: an idle effect (a pulse) goes through the same few sizes again and again, and a copy at the
// picture's own size costs a third of a stretched one.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class ScaledCopies {
public:
    // Larger stretched pictures are not kept; nor more pixels than kMaxPixels in all (1 MiB),
    // the least recently used going first.
    static constexpr long kMaxPixelsEach = 128 * 128;
    static constexpr long kMaxPixels = 16 * kMaxPixelsEach;

    explicit ScaledCopies(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ScaledCopies();
    ScaledCopies(const ScaledCopies&) = delete;
    ScaledCopies& operator=(const ScaledCopies&) = delete;

    // `texture` (told apart by `id`) stretched to w x h with the same pixels as SDL's linear copy
    // would give, made now when not kept; null when it is not kept (too large, or not a 32-bit
    // texture sampled linearly). Leaves `texture` unmodulated and unblended.
    SDL_Texture* at(SDL_Texture* texture, uint64_t id, int w, int h);

private:
    struct Entry {
        uint64_t id;
        int w, h;
        SDL_Texture* texture;
        uint64_t lastUsed;
    };
    SDL_Texture* make(SDL_Texture* texture, int w, int h) const;
    void makeRoom(long pixels);

    SDL_Renderer* renderer_;
    std::vector<Entry> entries_;
    long pixels_ = 0;
    uint64_t uses_ = 0;
};

}  // namespace engine
