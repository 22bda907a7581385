// Draws the director's frame with an SDL renderer: the node tree in drawing order, with transforms,
// opacity and tint composed down the tree, pictures and label texts from caches; the whole frame,
// or only the rectangles that changed since the frame before; composed by itself into the
// software renderer's pixels.
#include "engine/backend/SceneRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/backend/Damage.h"
#include "engine/backend/RendererChoice.h"
#include "engine/core/Affine.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Multiplies two channels as fractions of 255, rounding to the nearest. 255 leaves the other value
// as it is: 200 and 255 give (51000 + 127) / 255 = 200. 0 gives 0.
uint8_t mul8(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

Color3B mul(const Color3B& a, const Color3B& b) {
    return {mul8(a.r, b.r), mul8(a.g, b.g), mul8(a.b, b.b)};
}

// As a factor this roughly halves each channel: 255 becomes 128 and 200 becomes 100.
const Color3B kGrey{128, 128, 128};

// Every pixel a copy of dst turned by `angle` degrees about its centre may touch, with a pixel to
// spare for the renderer's rounding.
SDL_Rect reach(const SDL_FRect& dst, float angle) {
    float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    if (angle != 0.f) {
        const float rad = angle * kPi / 180.f;
        const float c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
        // Half the width and height of the upright box around the turned rectangle. A 100 x 20
        // copy turned by 90 degrees gets about 10 and 50, so its box is tall instead of wide while
        // the centre stays put.
        const float halfW = (dst.w * c + dst.h * s) / 2, halfH = (dst.w * s + dst.h * c) / 2;
        const float cx = dst.x + dst.w / 2, cy = dst.y + dst.h / 2;
        x0 = cx - halfW, x1 = cx + halfW, y0 = cy - halfH, y1 = cy + halfH;
    }
    const int left = static_cast<int>(std::floor(x0)) - 2,
              top = static_cast<int>(std::floor(y0)) - 2;
    const int right = static_cast<int>(std::ceil(x1)) + 2,
              bottom = static_cast<int>(std::ceil(y1)) + 2;
    return {left, top, right - left, bottom - top};
}

// The picture file a node draws now, or null.
const std::string* pictureOf(const Node& node) {
    if (auto* button = dynamic_cast<const Button*>(&node)) return &button->currentFile();
    if (auto* sprite = dynamic_cast<const Sprite*>(&node)) return &sprite->getFile();
    return nullptr;
}

// Calls fn with the picture of every node of the subtree that is drawn (visible down to it).
template <typename Fn>
void forEachShownPicture(const Node& node, const Fn& fn) {
    if (!node.isVisible()) return;
    if (const std::string* file = pictureOf(node); file && !file->empty()) fn(*file);
    for (const auto& child : node.getChildren()) forEachShownPicture(*child, fn);
}

// Calls fn with every picture a scene shows now, and those it keeps for later.
template <typename Fn>
void forEachPictureOfScene(const Node& scene, const Fn& fn) {
    forEachShownPicture(scene, fn);
    if (auto* kept = dynamic_cast<const Scene*>(&scene))
        for (const std::string& file : kept->keptPictures()) fn(file);
}

// Neither turned nor mirrored.
bool upright(const float* m) { return m[1] == 0.f && m[2] == 0.f && m[0] > 0.f && m[3] > 0.f; }

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts,
                             PictureStorage storage)
    : renderer_(renderer),
      wholePixels_(isSoftwareRenderer(renderer)),
      atDrawnSize_(storage.atDrawnSize),
      textures_(renderer, std::move(storage.decoder), storage.opaqueFormat, storage.smooth),
      labels_(renderer, std::move(fonts), storage.smooth) {
    // In other cases scaled_ stays null, which copy() tests before using it.
    if (wholePixels_ && storage.smooth) scaled_ = std::make_unique<ScaledCopies>(renderer);
}

// Chooses the pixels that later frames are composed into, so it must come before the drawChanges
// it is meant for. With a renderer other than the software one the target is ignored and the
// canvas stays empty, which sends all drawing through SDL.
void SceneRenderer::composeInto(SDL_Surface* target) {
    const Canvas canvas = Canvas::of(wholePixels_ ? target : nullptr);
    // Other pixels, or another size, do not hold the previous frame, so painting only the changed
    // rectangles over them would leave the rest wrong.
    if (canvas.row(0) != canvas_.row(0) || canvas.width() != canvas_.width() ||
        canvas.height() != canvas_.height())
        drawn_ = false;  // drawn whole into the new pixels
    canvas_ = canvas;
}

// Paints the list kept from the last drawChanges again, without collecting the scene anew. It
// starts from the background and item 0, so the resting layer is not needed.
void SceneRenderer::redrawLast(SDL_Surface* into) {
    if (canvas_) {
        const Canvas whole = Canvas::of(into);
        // A surface of another size than the last frame is left untouched, because the items'
        // positions are in that frame's pixels.
        if (whole && whole.width() == frame_.w && whole.height() == frame_.h)
            paint(last_, {frame_}, 0, whole);
        return;
    }
    paint(last_, {frame_}, 0, {});
}

void SceneRenderer::sizePictures(int width, int height) {
    if (!atDrawnSize_) return;
    const float scale =
        Director::shared().scaleFor(static_cast<float>(width), static_cast<float>(height));
    textures_.setScale(scale);
    labels_.setScale(scale);
}

bool SceneRenderer::isReady(const Node& scene) {
    textures_.collectDecoded();
    bool ready = true;
    forEachPictureOfScene(
        scene, [&](const std::string& file) { ready = textures_.ifReady(file) && ready; });
    return ready;
}

void SceneRenderer::tidyPictures() {
    const uint64_t now = SDL_GetTicks64();
    // The walk over the scenes runs at most about once a second, although collect calls this on
    // each frame.
    if (now - lastTidy_ < 1000) return;
    lastTidy_ = now;
    // Scenes covered by others on the stack have their pictures marked too. The marking must come
    // before releaseUnused, which would otherwise judge them by their last use in drawing.
    for (const ScenePtr& scene : Director::shared().sceneStack())
        forEachPictureOfScene(*scene, [&](const std::string& file) { textures_.keep(file); });
    textures_.releaseUnused(kPictureKeepSeconds);
}

SceneRenderer::~SceneRenderer() {
    if (resting_) SDL_DestroyTexture(resting_);
}

// A format of 0 turns the resting layer off: drawChanges then skips updateResting.
void SceneRenderer::keepResting(uint32_t format) { restingFormat_ = format; }

// Collects the new frame, compares it with the last one and repaints only what differs. The
// rectangles returned are those painted; an empty list means that the pixels were left as they
// were.
std::vector<SDL_Rect> SceneRenderer::drawChanges(int width, int height, bool everything) {
    // Must be worked out before collect, which overwrites frame_ with the new size.
    const bool resized = width != frame_.w || height != frame_.h;
    DrawList items = collect(width, height);
    std::vector<SDL_Rect> rects;
    size_t unchanged = 0;
    // On this path unchanged stays 0, so updateResting lets go of whatever the resting layer
    // holds.
    if (everything || resized || !drawn_) {
        rects.push_back(frame_);
    } else {
        Damage::Changes changes = Damage::between(last_, items, frames_, width, height);
        rects = std::move(changes.rects);
        unchanged = changes.unchangedLead;
    }
    // Comes before paint, which starts from this layer and skips the items it holds. It also comes
    // before last_ is replaced, because releasing items reads their old bounds and the old list.
    if (restingFormat_) updateResting(items, unchanged);
    if (!rects.empty()) paint(items, rects, restingCount_, canvas_);
    last_ = std::move(items);
    drawn_ = true;
    // Unused label textures are looked for on every 60th frame only.
    if (frames_ % 60 == 0) labels_.evictUnused(frames_, kLabelKeepFrames);
    return rects;
}

DrawList SceneRenderer::collect(int width, int height) {
    Director& director = Director::shared();
    // The frame, its scale and its bottom edge are set before any node is visited, because
    // reachesFrame and add read them to turn design units into pixels.
    frame_ = {0, 0, width, height};
    scale_ = director.scaleFor(static_cast<float>(width), static_cast<float>(height));
    frameHeight_ = static_cast<float>(height);
    frameBottom_ = director.getFrameRect().origin.y;
    // Counted up before collecting, so that items and label textures used in this frame are
    // stamped with its number.
    ++frames_;
    sizePictures(width, height);
    textures_.collectDecoded();
    tidyPictures();
    DrawList items;
    items.reserve(last_.size() + 16);
    ScenePtr running = director.getRunningScene();
    ScenePtr outgoing = director.getOutgoingScene();
    const float progress = director.transitionProgress();
    // The outgoing scene is collected first and so lies beneath the running one. When both are the
    // same scene it is collected once.
    if (outgoing && outgoing != running) collectScene(*outgoing, 0.f, 1.f, items);
    if (running) {
        const bool fading = outgoing && director.transitionKind() == Transition::Kind::CrossFade;
        const bool sliding = outgoing && director.transitionKind() == Transition::Kind::MoveInRight;
        // The running scene starts one visible width to the right and ends at 0. With a width of
        // 800 and a progress of 0.25 the offset is 600.
        const float offsetX = sliding ? (1.f - progress) * director.getVisibleSize().width : 0.f;
        // In a cross-fade only the running scene changes its opacity, over an outgoing scene that
        // stays fully drawn. At a progress of 0.25 it covers a quarter.
        collectScene(*running, offsetX, fading ? progress : 1.f, items);
    }
    return items;
}

void SceneRenderer::collectScene(Node& scene, float offsetX, float opacity, DrawList& out) {
    // The identity transform with the slide in its translation, so the whole scene moves along by
    // offsetX design units.
    Look root{{1.f, 0.f, 0.f, 1.f, offsetX, 0.f}, Color3B{}, opacity};
    collectTree(scene, root, out);
}

// Appends the subtree in drawing order, so an item's place in the list is its depth: later items
// cover earlier ones.
void SceneRenderer::collectTree(const Node& node, const Look& parent, DrawList& out) {
    if (!node.isVisible()) return;
    Look look;
    float local[6];
    node.nodeToParentTransform(local);
    affine::multiply(parent.m, local, look.m);
    look.color = mul(parent.color, node.getColor());
    // Opacity multiplies down the tree: a node of opacity 51 under a parent at 0.5 gets 0.5 * 51 /
    // 255 = 0.1.
    look.opacity = parent.opacity * (node.getOpacity() / 255.f);
    // Descendants can only be fainter than this node, so at zero the whole subtree is left out.
    if (look.opacity <= 0.f) return;

    const auto& children = node.getChildren();
    size_t i = 0;
    // Children of negative z-order go beneath the node itself, the others above it. The split is a
    // single scan, so it relies on the children being sorted by z-order.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectTree(*children[i], look, out);
    collectSelf(node, look, out);
    for (; i < children.size(); ++i) collectTree(*children[i], look, out);
}

// Adds at most one item for the node itself. An early return here leaves out the node's own
// picture, not its children, which collectTree still visits.
void SceneRenderer::collectSelf(const Node& node, const Look& look, DrawList& out) {
    const Size& size = node.getContentSize();
    if (auto* button = dynamic_cast<const Button*>(&node)) {
        const std::string& file = button->currentFile();
        if (file.empty()) return;
        Look shown = look;
        // Dimmed, or disabled without a picture of its own for that state: drawn grey.
        const bool greyed =
            !button->isBright() || (!button->isEnabled() && button->disabledFile().empty());
        if (greyed) shown.color = mul(look.color, kGrey);
        // Tested before the texture cache is asked, so a button outside the frame does not ask for
        // its picture.
        if (!reachesFrame(look, 0.f, 0.f, size.width, size.height)) return;
        add(node, textures_.picture(file), shown, 0.f, 0.f, size.width, size.height, out);
    } else if (auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        if (sprite->getFile().empty() || !reachesFrame(look, 0.f, 0.f, size.width, size.height))
            return;
        add(node, textures_.picture(sprite->getFile()), look, 0.f, 0.f, size.width, size.height,
            out);
    } else if (auto* label = dynamic_cast<const Label*>(&node)) {
        // Its text is rendered only when it can be seen (its outline, and rounding, a little
        // wider).
        const float margin = static_cast<float>(std::max(label->getOutlineWidth(), 0)) + 4.f;
        // The rectangle is widened by the margin on all four sides, hence twice the margin in the
        // sizes.
        if (!reachesFrame(look, -margin, -margin, size.width + 2 * margin,
                          size.height + 2 * margin))
            return;
        const LabelTextureCache::Entry* e = labels_.texture(*label, frames_);
        if (!e) return;
        Look shown = look;
        // The text colour's own alpha comes on top of the node's opacity; its red, green and blue
        // are not applied here.
        shown.opacity *= label->getTextColor().a / 255.f;
        // The cached text is measured in pixels at the scale it was rendered at, and dividing by
        // that scale gives design units. An outline of 4 pixels at scale 2 is 2 units, so the
        // picture starts at (-2, -2) and the text inside the outline stays at the node's origin.
        const float o = static_cast<float>(e->outline) / e->scale;
        add(node, {e->texture, e->id, e->width, e->height, false, false}, shown, -o, -o,
            static_cast<float>(e->width) / e->scale, static_cast<float>(e->height) / e->scale, out);
    }
}

// Transforms the four corners into frame pixels and tests the upright box around them. For a
// turned rectangle the box is larger than the shape, so this may say yes to something just
// outside, which add then handles.
bool SceneRenderer::reachesFrame(const Look& look, float x, float y, float w, float h) const {
    const float* m = look.m;
    float left = 1e30f, right = -1e30f, bottom = 1e30f, top = -1e30f;
    for (const float cx : {x, x + w}) {
        for (const float cy : {y, y + h}) {
            const float px = (m[0] * cx + m[2] * cy + m[4]) * scale_,
                        py = frameHeight_ - (m[1] * cx + m[3] * cy + m[5] - frameBottom_) * scale_;
            left = std::min(left, px), right = std::max(right, px), bottom = std::min(bottom, py),
            top = std::max(top, py);
        }
    }
    // The two pixels of slack match those that reach adds around an item.
    return right + 2.f >= 0.f && left - 2.f <= static_cast<float>(frame_.w) && top + 2.f >= 0.f &&
           bottom - 2.f <= static_cast<float>(frame_.h);
}

void SceneRenderer::add(const Node& node, const TextureCache::Picture& picture, const Look& look,
                        float x, float y, float w, float h, DrawList& out) const {
    if (!picture.texture || picture.clear)
        return;  // a clear picture (a touch shield) shows nothing
    const float* m = look.m;
    // The lengths of the transformed axes give the size whatever the turn. With m[0] = 0 and m[1]
    // = 2, a width of 10 at scale 1 becomes 20 pixels.
    const float pixelW = std::hypot(m[0], m[1]) * w * scale_;
    const float pixelH = std::hypot(m[2], m[3]) * h * scale_;
    // Opacity is capped at 1 and rounded. At 0.001 it gives 0.255, which rounds to 0, and the item
    // is dropped below.
    const uint8_t alpha = static_cast<uint8_t>(std::lround(std::fmin(look.opacity, 1.f) * 255.f));
    if (pixelW <= 0.f || pixelH <= 0.f || alpha == 0) return;

    DrawItem item;
    item.node = &node;
    item.since = frames_;
    item.texture = picture.texture;
    item.textureId = picture.id;
    item.opaque = picture.opaque;
    // Centre of the rectangle in design space, then in frame pixels (y down).
    const float cx = x + w / 2, cy = y + h / 2;
    const float worldX = m[0] * cx + m[2] * cy + m[4];
    const float worldY = m[1] * cx + m[3] * cy + m[5];
    // The rectangle before turning, placed around the transformed centre. The turn is made about
    // that centre, so position and angle can be kept apart.
    item.dst = {worldX * scale_ - pixelW / 2,
                frameHeight_ - (worldY - frameBottom_) * scale_ - pixelH / 2, pixelW, pixelH};
    // The software renderer copies upright pictures at whole pixels: copies that draw alike compare
    // alike.
    if (wholePixels_ && upright(m)) {
        // A move from 10.2 to 10.7 gives 10 both times and so counts as no change. The bounds are
        // worked out below from these whole numbers.
        item.dst = {std::trunc(item.dst.x), std::trunc(item.dst.y), std::trunc(item.dst.w),
                    std::trunc(item.dst.h)};
    }

    // The local y axis gives the turn (the x axis may be mirrored); clockwise on screen.
    float angle = 90.f - std::atan2(m[3], m[2]) * 180.f / kPi;
    // The raw angle lies between -90 and 270, so adding 360 makes it positive before fmod brings
    // it into 0 to 360. An upright node has m[2] = 0 and m[3] > 0, which gives 90 - 90 = 0.
    angle = std::fmod(angle + 360.f, 360.f);
    // Rounding can leave a tiny turn on either side of 0. Snapping it lets the exact comparisons
    // with 0 below and in copy() take the plain, unturned path.
    if (std::fabs(angle) < 1e-3f || std::fabs(angle - 360.f) < 1e-3f) angle = 0.f;
    item.angle = angle;
    // A negative determinant means that one axis is flipped. A vertical flip, with m[0] = 1 and
    // m[3] = -1, comes out as a turn of 180 degrees plus a horizontal mirror, which looks the
    // same.
    item.mirrored = m[0] * m[3] - m[1] * m[2] < 0.f;
    item.color = look.color;
    item.alpha = alpha;
    const SDL_Rect reached = reach(item.dst, angle);
    // Bounds are clipped to the frame, so the rectangles taken from them stay inside it.
    if (!SDL_IntersectRect(&reached, &frame_, &item.bounds)) return;  // off the frame
    item.stretched = angle == 0.f && !item.mirrored &&
                     (static_cast<int>(item.dst.w) != picture.width ||
                      static_cast<int>(item.dst.h) != picture.height);
    // A composed copy's pixels depend on their place alone.
    item.cutUnsafe = item.stretched && !canvas_;
    out.push_back(item);
}

// Redraws each rectangle from the bottom up: first the resting layer or the background, then the
// items from fromLayer on. A non-zero fromLayer means that the layer already shows the items
// before it. With an empty canvas the drawing goes to the renderer's current target.
void SceneRenderer::paint(const DrawList& items, const std::vector<SDL_Rect>& rects,
                          size_t fromLayer, const Canvas& into) {
    for (const SDL_Rect& r : rects) {
        if (into && fromLayer > 0) {
            into.copyFrom(restingCanvas_, r);
        } else if (into) {
            into.fill(r, kBackground);
        } else {
            SDL_RenderSetClipRect(renderer_, &r);
            if (fromLayer > 0) {
                // The layer has the size of the frame, so the same rectangle serves as source and
                // destination.
                SDL_RenderCopy(renderer_, resting_, &r, &r);
            } else {
                SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, 255);
                SDL_RenderFillRect(renderer_, &r);
            }
        }
        for (size_t i = fromLayer; i < items.size(); ++i) {
            // An item that spans several rectangles is drawn once for each, cut to it, so pixels
            // outside them are not blended a second time.
            if (SDL_HasIntersection(&r, &items[i].bounds)) copy(items[i], r, into);
        }
    }
    // The clip is renderer state and would otherwise cut whatever is drawn next.
    if (!into) SDL_RenderSetClipRect(renderer_, nullptr);
}

// Keeps the lowest items that have stopped changing composed in one layer, so that paint need not
// draw them one by one. First it drops what has changed, then it adds what has come to rest.
void SceneRenderer::updateResting(const DrawList& items, size_t unchanged) {
    if (!sizeResting()) return;
    if (restingCount_ > unchanged) releaseRestingFrom(unchanged);  // something it holds has changed
    // Counts the unbroken run of rested items from the bottom. The first item still changing ends
    // it, even if those above it rest, since the layer can only stand beneath everything else.
    size_t settled = restingCount_;
    while (settled < items.size() && items[settled].since + kRestFrames <= frames_) ++settled;
    // Nothing new has come to rest, or there is just one item, for which no layer is begun.
    if (settled == restingCount_ || settled < 2) return;
    // Items that came to rest go on top of those it holds: the same pixels as the whole frame
    // drawn up to them.
    if (canvas_) {
        if (restingCount_ == 0) restingCanvas_.fill(frame_, kBackground);
        for (size_t i = restingCount_; i < settled; ++i) copy(items[i], frame_, restingCanvas_);
    } else {
        // The caller may have a render target of its own, so it is remembered and put back
        // afterwards.
        SDL_Texture* target = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, resting_);
        if (restingCount_ == 0) {
            SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, 255);
            SDL_RenderFillRect(renderer_, &frame_);
        }
        for (size_t i = restingCount_; i < settled; ++i) copy(items[i], frame_, {});
        SDL_SetRenderTarget(renderer_, target);
    }
    restingCount_ = settled;
}

// Makes the layer fit the frame and the way of drawing, canvas or texture, and frees the other
// kind. A layer made anew holds nothing, so restingCount_ goes back to 0 with it.
bool SceneRenderer::sizeResting() {
    if (canvas_) {
        if (resting_) SDL_DestroyTexture(resting_);
        resting_ = nullptr;
        if (restingCanvas_.width() == frame_.w && restingCanvas_.height() == frame_.h) return true;
        // Left unset (its pages untouched) until composed: nothing reads it before.
        restingPixels_.reset();
        restingPixels_ = std::make_unique_for_overwrite<uint32_t[]>(size_t(frame_.w) * frame_.h);
        restingCanvas_ = Canvas(restingPixels_.get(), frame_.w, frame_.w, frame_.h);
        restingCount_ = 0;
        return true;
    }
    // Emptying the canvas also makes its size differ from the frame's, so a later change back to
    // composing allocates it afresh.
    restingPixels_.reset();
    restingCanvas_ = {};
    int w = 0, h = 0;
    if (resting_) SDL_QueryTexture(resting_, nullptr, nullptr, &w, &h);
    if (resting_ && w == frame_.w && h == frame_.h) return true;
    if (resting_) SDL_DestroyTexture(resting_);
    resting_ =
        SDL_CreateTexture(renderer_, restingFormat_, SDL_TEXTUREACCESS_TARGET, frame_.w, frame_.h);
    restingCount_ = 0;
    // Without a layer restingCount_ is 0, so the frame is painted from the background as usual,
    // and the next frame tries again.
    if (!resting_) return false;
    // Copying the layer must replace the old pixels of a rectangle rather than blend with them.
    SDL_SetTextureBlendMode(resting_, SDL_BLENDMODE_NONE);
    return true;
}

void SceneRenderer::releaseRestingFrom(size_t count) {
    if (count == 0) {
        restingCount_ = 0;  // composed again whole at the next rest
        return;
    }
    // Where the items it lets go were, the layer is drawn again from those it keeps.
    std::vector<SDL_Rect> rects;
    // The layer was composed from the first items of last_, so their old bounds tell where it
    // shows them. With 10 items held and 6 unchanged, the areas of items 6 to 9 are painted again
    // from items 0 to 5.
    for (size_t i = count; i < restingCount_; ++i) rects.push_back(last_[i].bounds);
    Damage::settle(rects, last_, frame_.w, frame_.h);
    const DrawList kept(last_.begin(), last_.begin() + static_cast<ptrdiff_t>(count));
    if (canvas_) {
        // Painted with fromLayer 0, from the background up: the layer is the destination here and
        // cannot be its own source.
        paint(kept, rects, 0, restingCanvas_);
    } else {
        SDL_Texture* target = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, resting_);
        paint(kept, rects, 0, {});
        SDL_SetRenderTarget(renderer_, target);
    }
    restingCount_ = count;
}

void SceneRenderer::copy(const DrawItem& item, const SDL_Rect& clip, const Canvas& into) {
    if (into) {
        // A stretched copy (at whole pixels here) is drawn from the picture kept at that size,
        // once it is kept. Every texture of a composing renderer is readable.
        SDL_Texture* kept =
            scaled_ && item.stretched
                ? scaled_->at(item.texture, item.textureId, int(item.dst.w), int(item.dst.h))
                : nullptr;
        // A copy of the item, so that exchanging the texture does not change the list that the
        // next frame is compared with.
        DrawItem drawn = item;
        if (kept) drawn.texture = kept;
        raster_.draw(drawn, clip, into);
        return;
    }
    // Tint, alpha and blend mode belong to the texture, which several items may share, so they are
    // set anew before each copy.
    SDL_SetTextureColorMod(item.texture, item.color.r, item.color.g, item.color.b);
    SDL_SetTextureAlphaMod(item.texture, item.alpha);
    // An opaque picture at full alpha hides what is beneath it, so blending can be left out.
    SDL_SetTextureBlendMode(
        item.texture, item.opaque && item.alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (item.angle == 0.f && !item.mirrored) {
        SDL_RenderCopyF(renderer_, item.texture, nullptr, &item.dst);
    } else {
        // The null centre makes SDL turn the copy about the middle of dst, as reach assumes for
        // the bounds.
        SDL_RenderCopyExF(renderer_, item.texture, nullptr, &item.dst, item.angle, nullptr,
                          item.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

}  // namespace engine
