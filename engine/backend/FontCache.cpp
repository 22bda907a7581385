// Open TrueType fonts, one per file, set to the size asked for.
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
    for (auto& [path, f] : fonts_) TTF_CloseFont(f.font);
    TTF_Quit();
}

TTF_Font* FontCache::font(const std::string& fullPath, float size) {
    const int px = std::max(1, static_cast<int>(std::lround(size)));
    if (auto it = fonts_.find(fullPath); it != fonts_.end()) {
        Open& f = it->second;
        if (f.size != px && TTF_SetFontSize(f.font, px) != 0) {
            logError("font: cannot set \"%s\" to size %d: %s", fullPath.c_str(), px,
                     TTF_GetError());
            return nullptr;
        }
        f.size = px;
        return f.font;
    }
    if (failed_.count(fullPath)) return nullptr;
    auto face = faces_.find(fullPath);
    TTF_Font* f = TTF_OpenFontIndex(fullPath.c_str(), px, face == faces_.end() ? 0 : face->second);
    if (!f) {
        logError("font: cannot open \"%s\": %s", fullPath.c_str(), TTF_GetError());
        failed_.insert(fullPath);
        return nullptr;
    }
    fonts_[fullPath] = {f, px};
    return f;
}

}  // namespace engine
