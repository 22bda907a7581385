// Small helpers shared by the screens and panels: node lookup, fonts, layout width, click sound.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "platform/GameTexts.h"

namespace frontend {

inline constexpr const char* CLICK_SOUND = "Music/btn.mp3";
inline constexpr const char* FONT_SIMPLIFIED = GameTexts::kSimplifiedFont;
// Layouts are this wide and centred in the visible width.
inline constexpr float LAYOUT_WIDTH = 750.f;

// The TrueType font of a language code: traditional Chinese has its own.
inline std::string fontForLanguage(int language) { return GameTexts::fontFor(language); }

inline void playClickSound() {
    engine::Audio::shared().playEffect(CLICK_SOUND, false, 1.0f, 0.0f, 1.0f);
}

// The named node of the subtree as type T, or null with one log line naming what is missing, so a
// damaged layout degrades instead of crashing.
template <class T = engine::Node>
std::shared_ptr<T> findNode(const engine::NodePtr& root, const std::string& name) {
    std::shared_ptr<T> found;
    if (root) found = std::dynamic_pointer_cast<T>(root->findChild(name));
    if (!found) engine::logError("layout node missing: %s", name.c_str());
    return found;
}

}  // namespace frontend
