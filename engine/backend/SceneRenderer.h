// Draws the director's frame with an SDL renderer: the node tree in drawing order, with transforms,
// opacity and tint composed down the tree, pictures and label texts from caches; the whole frame,
// or only the rectangles that changed since the frame before.
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/backend/DrawList.h"
#include "engine/backend/LabelTextureCache.h"
#include "engine/backend/ScaledCopies.h"
#include "engine/backend/SpriteRaster.h"
#include "engine/backend/TextureCache.h"
#include "engine/core/Types.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class FontCache;
class Node;
class PictureDecoder;

// How a renderer keeps its pictures.
struct PictureStorage {
    bool atDrawnSize = false;                 // at the size they are drawn at, labels too
    std::shared_ptr<PictureDecoder> decoder;  // decodes in the background; null: when first drawn
    uint32_t opaqueFormat = 0;  // the target's pixel format, for opaque pictures (TextureCache)
    bool smooth = false;        // sampled linearly where drawn at another size
};

class SceneRenderer {
public:
    // The background behind every scene: dark jade.
    static constexpr Color3B kBackground{0x0a, 0x3f, 0x31};
    // A label text not drawn for this many frames is dropped from the cache.
    static constexpr uint64_t kLabelKeepFrames = 120;
    // A picture no scene on the stack has shown or asked for this long is released.
    static constexpr double kPictureKeepSeconds = 3.0;
    // An item unchanged for this many frames joins the resting layer (when all below it have).
    static constexpr uint64_t kRestFrames = 30;
    // An upright copy at another size than its picture's that is only tinted or faded, over more
    // pixels than this, is left to SDL's modulating blend: the raster samples every pixel it
    // covers, which over a whole screen costs more than SDL's blend. At the picture's own size
    // the raster copies texels as they are, faster than SDL's blend (a whole-screen fade of a
    // picture with an alpha of its own: 2.3 against 3.6 ms).
    static constexpr float kRasterLargestStretched = 256.f * 256.f;

    SceneRenderer(SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts,
                  PictureStorage storage = {});
    // True when every picture the visible part of `scene` draws is ready (starting to decode those
    // that are not); a scene change can wait for this instead of a frame waiting for decoding.
    bool isReady(const Node& scene);

    // Draws the width x height pixel frame: the background, then the running scene (under a
    // transition, the outgoing scene first and the incoming one faded or sliding over it); only
    // the rectangles whose pixels differ from the frame this renderer drew last (all of it for the
    // first frame, a new size, or `everything`). Returns them, empty when nothing changed. The
    // target must still hold that last frame. Does not present.
    std::vector<SDL_Rect> drawChanges(int width, int height, bool everything = false);
    // Draws the last frame again, whole, into the renderer's current target (to check a frame
    // drawn by changes against it).
    void redrawLast() { paint(last_, {frame_}, 0); }
    // Keeps what has not moved for a while (a run of items from the bottom: backgrounds, frames,
    // resting pictures) composed in a texture of `format` (the target's), so that a changed
    // rectangle is one copy of it plus the items above. ~SceneRenderer releases it.
    void keepResting(uint32_t format);
    ~SceneRenderer();
    // Keeps pictures, and rasterises labels, for a width x height pixel frame from now on (with
    // PictureStorage atDrawnSize).
    void sizePictures(int width, int height);
    LabelTextureCache& labels() { return labels_; }
    TextureCache& pictures() { return textures_; }

private:
    // Where and how a node draws: its world transform (design units), tint and opacity 0..1.
    struct Look {
        float m[6];
        Color3B color;
        float opacity;
    };
    // The director's frame as draw items, in drawing order.
    DrawList collect(int width, int height);
    void collectScene(Node& scene, float offsetX, float opacity, DrawList& out);
    void collectTree(const Node& node, const Look& parent, DrawList& out);
    void collectSelf(const Node& node, const Look& look, DrawList& out);
    // True when the local rectangle (x, y, w, h) of a node drawn with `look` reaches into the
    // frame.
    bool reachesFrame(const Look& look, float x, float y, float w, float h) const;
    // Adds the copy of a texture onto the local rectangle (x, y, w, h) of a node.
    void add(const Node& node, const TextureCache::Picture& picture, const Look& look, float x,
             float y, float w, float h, DrawList& out) const;
    // Fills each rectangle with the background, or copies it from the resting layer when that
    // holds the first `fromLayer` items, and draws the (other) items that reach into it.
    void paint(const DrawList& items, const std::vector<SDL_Rect>& rects, size_t fromLayer);
    // Brings the resting layer up to date with this frame's items (`unchanged` of them, from the
    // first, drawn as in the frame before).
    void updateResting(const DrawList& items, size_t unchanged);
    // Keeps only the first `count` items of the last frame in the resting layer.
    void releaseRestingFrom(size_t count);
    // Draws an item within `clip` (the renderer's clip rectangle).
    void copy(const DrawItem& item, const SDL_Rect& clip);
    // Once a second: keeps the pictures of covered scenes, releases those nobody uses.
    void tidyPictures();

    SDL_Renderer* renderer_;
    bool wholePixels_;  // the software renderer draws at whole pixels
    bool atDrawnSize_;
    TextureCache textures_;
    LabelTextureCache labels_;
    // The software renderer's linear copies at another size; null: none kept.
    std::unique_ptr<ScaledCopies> scaled_;
    // The software renderer's turned, mirrored, modulated and stretched copies; null: SDL's own.
    std::unique_ptr<SpriteRaster> raster_;
    float scale_ = 1.f;     // frame pixels per design unit
    float frameHeight_ = 0.f;
    float frameBottom_ = 0.f;  // design y at the frame's lower edge
    SDL_Rect frame_{};
    uint64_t frames_ = 0;
    DrawList last_;
    bool drawn_ = false;          // last_ is what the target holds
    uint64_t lastTidy_ = 0;       // SDL ticks
    uint32_t restingFormat_ = 0;  // 0: no resting layer
    SDL_Texture* resting_ = nullptr;
    size_t restingCount_ = 0;  // items [0, restingCount_) of last_ are composed in resting_
};

}  // namespace engine
