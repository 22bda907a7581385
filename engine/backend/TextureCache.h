// Pictures as textures of one SDL renderer: decoded once (in the background when a decoder is
// given), stored at the size they are drawn at when asked to, and released when no frame has
// used them for a while.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/backend/PictureDecoder.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class TextureCache {
public:
    struct Picture {
        SDL_Texture* texture = nullptr;  // null: not decoded yet, or the file cannot be read
        uint64_t id = 0;
        int width = 0, height = 0;  // texture pixels
        bool opaque = false;        // every pixel fully opaque
        bool clear = false;         // every pixel fully transparent: drawing it shows nothing
    };

    // Without a decoder, pictures are decoded on the calling thread when first asked for. With an
    // `opaqueFormat` (the format of the pixels drawn into), an opaque picture decoded in the
    // background is kept in that format, so that it is copied without conversion. Smooth textures
    // are sampled linearly where they are drawn at another size.
    explicit TextureCache(SDL_Renderer* renderer, std::shared_ptr<PictureDecoder> decoder = nullptr,
                          uint32_t opaqueFormat = 0, bool smooth = false);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Pictures are stored at `scale` times their size, made from their twin at twice the design
    // density ("2x/NAME", found through Resources) above 1 when there is one, and never above the
    // size of the file they come from. A picture held at another scale is decoded again (in the
    // background with a decoder) and its old texture drawn until the new one is ready.
    void setScale(float scale);
    float scale() const { return scale_; }
    // The picture of an asset name (found through Resources), decoded now, or waited for, when it
    // has no texture yet; without a texture, after one log line per name, when it cannot be found
    // or decoded.
    const Picture& picture(const std::string& name);
    // The picture when it has a texture (or never will: the file cannot be read); else null,
    // after starting to decode it in the background (or decoding it now, without a decoder).
    const Picture* ifReady(const std::string& name);
    // Starts decoding a picture that will soon be drawn (with a decoder; nothing without).
    void prefetch(const std::string& name);
    // Marks a picture as still in use (a covered screen will show it again).
    void keep(const std::string& name);
    // Makes textures of the pictures decoded in the background since the last call, and takes the
    // time that marks the pictures used from now on; once a frame.
    void collectDecoded();
    // Releases the pictures neither drawn, asked for nor kept during the last `seconds`.
    void releaseUnused(double seconds);
    void clear();

private:
    // A file and the scale it is decoded at.
    struct Source {
        std::string path;
        float scale = 1.f;
        bool operator==(const Source&) const = default;
    };
    struct Entry {
        std::string path;  // empty: not found
        std::string twin;  // the picture at twice the density; empty: none
        Picture picture;
        Source madeFrom;      // what the texture was made from
        bool failed = false;  // logged once, never tried again
        double lastUsed = 0.0;
    };
    Entry& entry(const std::string& name);
    // What the picture is made from at the current scale.
    Source source(const Entry& e) const;
    // Gives the entry the texture of a decoded surface (taking the surface), or marks it failed.
    void install(Entry& e, const std::string& name, PictureDecoder::Result decoded,
                 const Source& from);
    // The texture of a decoded surface: in opaqueFormat_ when it is opaque ARGB8888 and that format
    // keeps red, green and blue in the same bits; with the software renderer, one whose pixels
    // SpriteRaster reads.
    SDL_Texture* textureOf(SDL_Surface* surface, bool opaque);
    bool wanted(const Entry& e) const {
        return !e.failed && !e.path.empty() && (!e.picture.texture || !(e.madeFrom == source(e)));
    }
    SDL_Renderer* renderer_;
    std::shared_ptr<PictureDecoder> decoder_;
    uint32_t opaqueFormat_;
    bool smooth_;
    bool readable_;  // textures SpriteRaster can read (the software renderer)
    float scale_ = 1.f;
    std::unordered_map<std::string, Entry> entries_;
    double now_ = 0.0;  // seconds, taken once a frame
};

}  // namespace engine
