// Text sizes for labels, measured with SDL_ttf on the fonts labels are drawn with.
#include "engine/backend/FontMetrics.h"

#include <SDL_ttf.h>

#include "engine/backend/FontCache.h"

namespace engine {

FontMetrics::FontMetrics(std::shared_ptr<FontCache> fonts) : fonts_(std::move(fonts)) {}

Size FontMetrics::measure(const std::string& utf8, const std::string& fontFullPath, float fontSize) {
    TTF_Font* font = fonts_->font(fontFullPath, fontSize);
    if (!font) return {};
    int w = 0, h = 0;
    if (utf8.empty()) return {0.f, static_cast<float>(TTF_FontHeight(font))};
    if (TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return {};
    return {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace engine
