// Pictures as textures of one SDL renderer: each file is decoded once and kept.
#pragma once

#include <map>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of an asset name (found through Resources), or null with one log line per name
    // that cannot be found or decoded.
    SDL_Texture* texture(const std::string& name);
    void clear();

private:
    SDL_Texture* load(const std::string& name);
    SDL_Renderer* renderer_;
    std::map<std::string, SDL_Texture*> textures_;  // null marks a name that failed
};

}  // namespace engine
