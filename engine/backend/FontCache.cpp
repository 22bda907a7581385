// Open TrueType fonts, one for each file, pixel size and outline in use.
#include "engine/backend/FontCache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

FontCache::FontCache() {
    if (TTF_Init() != 0) logError("font: cannot start SDL_ttf: %s", TTF_GetError());
}

FontCache::~FontCache() {
    for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    TTF_Quit();
}

TTF_Font* FontCache::font(const std::string& fullPath, float size, int outline) {
    const int px = std::max(1, static_cast<int>(std::lround(size)));
    const Key key{fullPath, px, std::max(outline, 0)};
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (failed_.count(fullPath)) return nullptr;
    auto face = faces_.find(fullPath);
    TTF_Font* f = TTF_OpenFontIndex(fullPath.c_str(), px, face == faces_.end() ? 0 : face->second);
    if (!f) {
        logError("font: cannot open \"%s\": %s", fullPath.c_str(), TTF_GetError());
        failed_.insert(fullPath);
        return nullptr;
    }
    if (std::get<2>(key) > 0) TTF_SetFontOutline(f, std::get<2>(key));
    fonts_.emplace(key, f);
    return f;
}

}  // namespace engine
