// Open TrueType fonts, one for each file, pixel size and outline in use.
#include "engine/backend/FontCache.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace engine {

FontCache::FontCache() {
    if (TTF_Init() != 0) logError("font: cannot start SDL_ttf: %s", TTF_GetError());
}

// Fonts are closed before TTF_Quit, and files_, whose bytes they read from, is destroyed only
// after this body.
FontCache::~FontCache() {
    for (auto& [key, open] : fonts_) TTF_CloseFont(open.font);
    TTF_Quit();
}

// The pointer stays valid as the map grows, since std::map does not move its elements.
const std::vector<char>* FontCache::fileBytes(const std::string& fullPath) {
    if (auto it = files_.find(fullPath); it != files_.end()) return &it->second;
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return nullptr;
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.empty() || in.bad()) return nullptr;
    return &files_.emplace(fullPath, std::move(bytes)).first->second;
}

TTF_Font* FontCache::font(const std::string& fullPath, float size, int outline) {
    // 17.5 becomes 18 and 0.3 becomes 1, so near-equal sizes share one font.
    const int px = std::max(1, static_cast<int>(std::lround(size)));
    const Key key{fullPath, px, std::max(outline, 0)};
    // A counter serving as the clock for lastAsked; higher means asked for later.
    ++asked_;
    if (auto it = fonts_.find(key); it != fonts_.end()) {
        it->second.lastAsked = asked_;
        return it->second.font;
    }
    // A failure counts for the whole file, whatever the size, but fonts of it already open are
    // still found above.
    if (failed_.count(fullPath)) return nullptr;
    const std::vector<char>* bytes = fileBytes(fullPath);
    if (!bytes) {
        logError("font: cannot open \"%s\": the file cannot be read", fullPath.c_str());
        failed_.insert(fullPath);
        return nullptr;
    }
    auto face = faces_.find(fullPath);
    // Opened from the bytes in memory: about a tenth of the time of reading the file again.
    SDL_RWops* from = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
    // The 1 hands the stream to SDL_ttf, which closes it with the font. The bytes are not copied,
    // so they must outlive the font.
    TTF_Font* f =
        from ? TTF_OpenFontIndexRW(from, 1, px, face == faces_.end() ? 0 : face->second) : nullptr;
    if (!f) {
        logError("font: cannot open \"%s\": %s", fullPath.c_str(), TTF_GetError());
        failed_.insert(fullPath);
        return nullptr;
    }
    if (std::get<2>(key) > 0) TTF_SetFontOutline(f, std::get<2>(key));
    // Runs only once the new font is open, so a failed open closes nothing. With eight open and
    // last asked at 3 to 10, the one at 3 goes.
    if (fonts_.size() >= kMaxOpen) {
        auto oldest = std::min_element(
            fonts_.begin(), fonts_.end(),
            [](const auto& a, const auto& b) { return a.second.lastAsked < b.second.lastAsked; });
        TTF_CloseFont(oldest->second.font);
        fonts_.erase(oldest);
    }
    fonts_.emplace(key, Open{f, asked_});
    return f;
}

}  // namespace engine
