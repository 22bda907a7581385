// Text sizes for labels, measured with SDL_ttf on the fonts labels are drawn with.
#pragma once

#include <memory>

#include "engine/core/Resources.h"

namespace engine {

class FontCache;

class FontMetrics : public TextMetrics {
public:
    explicit FontMetrics(std::shared_ptr<FontCache> fonts);
    // Width and line height of one line of text; (0, 0) when the font cannot be opened or the
    // text is not valid UTF-8.
    Size measure(const std::string& utf8, const std::string& fontFullPath, float fontSize) override;

private:
    std::shared_ptr<FontCache> fonts_;
};

}  // namespace engine
