// Small helpers shared by the screens and panels: node lookup, fonts, layout width, click sound,
// the star count on its plate.
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Audio.h"
#include "engine/core/Label.h"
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

// The star count on a star plate, as the game screen places it: the plate's position plus this.
inline const engine::Vec2 STAR_COUNT_OFFSET{-6.f, -2.f};

// Where a count on a star plate may begin (in the plate's parent's space): clear of the plate's
// star "starIcon" by a margin, or of its left rim without one.
inline float countStartOnStarPlate(const engine::Node& plate) {
    constexpr float kMargin = 4.f;
    float start = kMargin;
    if (auto icon = plate.getChildByName("starIcon"))
        start = icon->getBoundingBox().origin.x + icon->getBoundingBox().size.width + kMargin;
    return plate.getBoundingBox().origin.x + start;
}

// Draws a label centred on its position smaller when its text would reach `leftLimit` (in its
// parent's space), so a long count keeps clear of what stands beside it.
inline void keepRightOf(engine::Label& label, float leftLimit) {
    const float half = label.getContentSize().width / 2;
    const float room = label.getPositionX() - leftLimit;
    label.setScale(half > room && half > 0.f ? std::max(room, 1.f) / half : 1.f);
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
