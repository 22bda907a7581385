// Draws the director's frame with an SDL renderer: the node tree in drawing order, with transforms,
// opacity and tint composed down the tree, pictures and label texts from caches.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/backend/LabelTextureCache.h"
#include "engine/backend/TextureCache.h"
#include "engine/core/Types.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class FontCache;
class Node;

class SceneRenderer {
public:
    // The background behind every scene: dark jade.
    static constexpr Color3B kBackground{0x0a, 0x3f, 0x31};
    // A label text not drawn for this many frames is dropped from the cache.
    static constexpr uint64_t kLabelKeepFrames = 120;

    SceneRenderer(SDL_Renderer* renderer, std::shared_ptr<FontCache> fonts);

    // Clears to the background and draws the running scene (under a transition, the outgoing scene
    // first and the incoming one faded or sliding over it). Does not present.
    void draw();
    LabelTextureCache& labels() { return labels_; }

private:
    // Where and how a node draws: its world transform (design units), tint and opacity 0..1.
    struct Look {
        float m[6];
        Color3B color;
        float opacity;
    };
    void drawScene(Node& scene, float offsetX, float opacity);
    void drawTree(const Node& node, const Look& parent);
    void drawSelf(const Node& node, const Look& look);
    // Draws a texture onto the local rectangle (x, y, w, h) of a node.
    void drawTexture(SDL_Texture* texture, const Look& look, float x, float y, float w, float h);

    SDL_Renderer* renderer_;
    TextureCache textures_;
    LabelTextureCache labels_;
    float scale_ = 1.f;     // frame pixels per design unit
    float frameHeight_ = 0.f;
    uint64_t frame_ = 0;
};

}  // namespace engine
