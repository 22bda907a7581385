// Draws the director's frame with an SDL renderer: the node tree in drawing order, with transforms,
// opacity and tint composed down the tree, pictures and label texts from caches.
#include "engine/backend/SceneRenderer.h"

#include <SDL.h>

#include <cmath>

#include "engine/core/Affine.h"
#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "engine/core/Sprite.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;


uint8_t mul8(uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); }

Color3B mul(const Color3B& a, const Color3B& b) {
    return {mul8(a.r, b.r), mul8(a.g, b.g), mul8(a.b, b.b)};
}

const Color3B kGrey{128, 128, 128};

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts)
    : renderer_(renderer), textures_(renderer), labels_(renderer, std::move(fonts)) {}

void SceneRenderer::draw() {
    Director& director = Director::shared();
    scale_ = director.getScaleFactor();
    frameHeight_ = director.getFrameSize().height;
    ++frame_;
    SDL_SetRenderDrawColor(renderer_, kBackground.r, kBackground.g, kBackground.b, 255);
    SDL_RenderClear(renderer_);

    ScenePtr running = director.getRunningScene();
    ScenePtr outgoing = director.getOutgoingScene();
    const float progress = director.transitionProgress();
    if (outgoing && outgoing != running) drawScene(*outgoing, 0.f, 1.f);
    if (running) {
        const bool fading = outgoing && director.transitionKind() == Transition::Kind::CrossFade;
        const bool sliding = outgoing && director.transitionKind() == Transition::Kind::MoveInRight;
        const float offsetX = sliding ? (1.f - progress) * director.getVisibleSize().width : 0.f;
        drawScene(*running, offsetX, fading ? progress : 1.f);
    }
    if (frame_ % 60 == 0) labels_.evictUnused(frame_, kLabelKeepFrames);
}

void SceneRenderer::drawScene(Node& scene, float offsetX, float opacity) {
    Look root{{1.f, 0.f, 0.f, 1.f, offsetX, 0.f}, Color3B{}, opacity};
    drawTree(scene, root);
}

void SceneRenderer::drawTree(const Node& node, const Look& parent) {
    if (!node.isVisible()) return;
    Look look;
    float local[6];
    node.nodeToParentTransform(local);
    affine::multiply(parent.m, local, look.m);
    look.color = mul(parent.color, node.getColor());
    look.opacity = parent.opacity * (node.getOpacity() / 255.f);
    if (look.opacity <= 0.f) return;

    const auto& children = node.getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) drawTree(*children[i], look);
    drawSelf(node, look);
    for (; i < children.size(); ++i) drawTree(*children[i], look);
}

void SceneRenderer::drawSelf(const Node& node, const Look& look) {
    const Size& size = node.getContentSize();
    if (auto* button = dynamic_cast<const Button*>(&node)) {
        const std::string& file = button->currentFile();
        if (file.empty()) return;
        Look shown = look;
        // Dimmed, or disabled without a picture of its own for that state: drawn grey.
        const bool greyed =
            !button->isBright() || (!button->isEnabled() && button->disabledFile().empty());
        if (greyed) shown.color = mul(look.color, kGrey);
        drawTexture(textures_.texture(file), shown, 0.f, 0.f, size.width, size.height);
    } else if (auto* sprite = dynamic_cast<const Sprite*>(&node)) {
        if (sprite->getFile().empty()) return;
        drawTexture(textures_.texture(sprite->getFile()), look, 0.f, 0.f, size.width, size.height);
    } else if (auto* label = dynamic_cast<const Label*>(&node)) {
        const LabelTextureCache::Entry* e = labels_.texture(*label, frame_);
        if (!e) return;
        Look shown = look;
        shown.opacity *= label->getTextColor().a / 255.f;
        const float o = static_cast<float>(e->outline);
        drawTexture(e->texture, shown, -o, -o, static_cast<float>(e->width), static_cast<float>(e->height));
    }
}

void SceneRenderer::drawTexture(SDL_Texture* texture, const Look& look, float x, float y, float w,
                                float h) {
    if (!texture) return;
    const float* m = look.m;
    const float pixelW = std::hypot(m[0], m[1]) * w * scale_;
    const float pixelH = std::hypot(m[2], m[3]) * h * scale_;
    const uint8_t alpha = static_cast<uint8_t>(std::lround(std::fmin(look.opacity, 1.f) * 255.f));
    if (pixelW <= 0.f || pixelH <= 0.f || alpha == 0) return;

    // Centre of the rectangle in design space, then in frame pixels (y down).
    const float cx = x + w / 2, cy = y + h / 2;
    const float worldX = m[0] * cx + m[2] * cy + m[4];
    const float worldY = m[1] * cx + m[3] * cy + m[5];
    const SDL_FRect dst{worldX * scale_ - pixelW / 2, frameHeight_ - worldY * scale_ - pixelH / 2,
                        pixelW, pixelH};

    // The local y axis gives the turn (the x axis may be mirrored); clockwise on screen.
    float angle = 90.f - std::atan2(m[3], m[2]) * 180.f / kPi;
    angle = std::fmod(angle + 360.f, 360.f);
    if (std::fabs(angle) < 1e-3f || std::fabs(angle - 360.f) < 1e-3f) angle = 0.f;
    const bool mirrored = m[0] * m[3] - m[1] * m[2] < 0.f;

    SDL_SetTextureColorMod(texture, look.color.r, look.color.g, look.color.b);
    SDL_SetTextureAlphaMod(texture, alpha);
    if (angle == 0.f && !mirrored) {
        SDL_RenderCopyF(renderer_, texture, nullptr, &dst);
    } else {
        SDL_RenderCopyExF(renderer_, texture, nullptr, &dst, angle, nullptr,
                          mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
}

}  // namespace engine
