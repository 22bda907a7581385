// Draws the director's frame with an SDL renderer: the node tree in drawing order, with transforms,
// opacity and tint composed down the tree, pictures and label texts from caches; the whole frame,
// or only the rectangles that changed since the frame before. With the software renderer it
// composes the frame into the target's pixels itself.
#pragma once

#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/backend/Canvas.h"
#include "engine/backend/DrawList.h"
#include "engine/backend/LabelTextureCache.h"
#include "engine/backend/ScaledCopies.h"
#include "engine/backend/SpriteRaster.h"
#include "engine/backend/TextureCache.h"
#include "engine/core/Types.h"

struct SDL_Renderer;
struct SDL_Surface;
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

    SceneRenderer(SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts,
                  PictureStorage storage = {});
    // True when every picture the visible part of `scene` draws, and every one a Scene keeps for
    // later, is ready (starting to decode those that are not); a scene change can wait for this
    // instead of a frame waiting for decoding.
    bool isReady(const Node& scene);
    // Composes frames into `target`'s pixels (the software renderer's own target, which is then
    // left alone) instead of drawing them through the renderer; null, or a surface whose format
    // keeps its colours in other bits, leaves drawing to the renderer. A new target is drawn
    // whole.
    void composeInto(SDL_Surface* target);

    // Draws the width x height pixel frame: the background, then the running scene (under a
    // transition, the outgoing scene first and the incoming one faded or sliding over it); only
    // the rectangles whose pixels differ from the frame this renderer drew last (all of it for the
    // first frame, a new size, or `everything`). Returns them, empty when nothing changed. The
    // target must still hold that last frame. Does not present.
    std::vector<SDL_Rect> drawChanges(int width, int height, bool everything = false);
    // Draws the last frame again, whole, into `into` (a surface of the frame's size) when
    // composing, else into the renderer's current target: to check a frame drawn by changes
    // against it.
    void redrawLast(SDL_Surface* into);
    // Keeps what has not moved for a while (a run of items from the bottom: backgrounds, frames,
    // resting pictures) composed in a texture of `format` (the target's), or in plain pixels when
    // composing, so that a changed rectangle is one copy of it plus the items above.
    // ~SceneRenderer releases it.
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
    // holds the first `fromLayer` items, and draws the (other) items that reach into it: into
    // the canvas, or with an empty one into the renderer's target.
    void paint(const DrawList& items, const std::vector<SDL_Rect>& rects, size_t fromLayer,
               const Canvas& into);
    // Brings the resting layer up to date with this frame's items (`unchanged` of them, from the
    // first, drawn as in the frame before).
    void updateResting(const DrawList& items, size_t unchanged);
    // Makes the resting layer the frame's size (emptied when made anew); false when it cannot be.
    bool sizeResting();
    // Keeps only the first `count` items of the last frame in the resting layer.
    void releaseRestingFrom(size_t count);
    // Draws an item within `clip`: onto the canvas, or with an empty one through the renderer
    // (whose clip rectangle is `clip`).
    void copy(const DrawItem& item, const SDL_Rect& clip, const Canvas& into);
    // Once a second: keeps the pictures of covered scenes, releases those nobody uses.
    void tidyPictures();

    SDL_Renderer* renderer_;
    bool wholePixels_;  // the software renderer draws at whole pixels
    bool atDrawnSize_;
    TextureCache textures_;
    LabelTextureCache labels_;
    Canvas canvas_;  // the pixels frames are composed into; empty: drawn by the renderer
    // Stretched copies kept at their size for composing (pictures sampled linearly); null: none.
    std::unique_ptr<ScaledCopies> scaled_;
    SpriteRaster raster_;
    float scale_ = 1.f;  // frame pixels per design unit
    float frameHeight_ = 0.f;
    float frameBottom_ = 0.f;  // design y at the frame's lower edge
    SDL_Rect frame_{};
    uint64_t frames_ = 0;
    DrawList last_;
    bool drawn_ = false;                         // last_ is what the target holds
    uint64_t lastTidy_ = 0;                      // SDL ticks
    uint32_t restingFormat_ = 0;                 // 0: no resting layer
    SDL_Texture* resting_ = nullptr;             // drawn by the renderer
    std::unique_ptr<uint32_t[]> restingPixels_;  // composed
    Canvas restingCanvas_;
    size_t restingCount_ = 0;  // items [0, restingCount_) of last_ are composed in resting_
};

}  // namespace engine
