// Pictures as textures of one SDL renderer: each file is decoded once and kept.
#include "engine/backend/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {

TextureCache::~TextureCache() { clear(); }

void TextureCache::clear() {
    for (auto& [name, t] : textures_)
        if (t) SDL_DestroyTexture(t);
    textures_.clear();
}

SDL_Texture* TextureCache::texture(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    SDL_Texture* t = load(name);
    textures_[name] = t;
    return t;
}

SDL_Texture* TextureCache::load(const std::string& name) {
    const std::string path = Resources::shared().fullPath(name);
    if (path.empty()) {
        logError("picture: \"%s\" not found", name.c_str());
        return nullptr;
    }
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        logError("picture: cannot decode \"%s\": %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!t) {
        logError("picture: cannot make a texture of \"%s\": %s", path.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

}  // namespace engine
