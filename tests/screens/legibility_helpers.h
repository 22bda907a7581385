// Whether a label can be read as drawn: inside the picture it sits on, and with a contrast of at
// least 4.5 : 1 (WCAG 2 relative luminance) against every pixel drawn behind its letters.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Label.h"
#include "engine/core/Node.h"
#include "engine/core/Types.h"

namespace legibility {

inline constexpr double kLeastContrast = 4.5;

// WCAG 2 relative luminance of an sRGB colour (alpha ignored), and the contrast of two colours.
double luminance(const engine::Color4B& c);
double contrast(const engine::Color4B& a, const engine::Color4B& b);

// What a player can read of the scene now. Every label seen (visible at full opacity, with text,
// and not covered by what is drawn over it: hiding it changes the frame) is measured on its
// letters, the pixels it changes: they must lie inside its panel, the last picture drawn before it
// that holds their centre, and its text colour must have the least contrast against every pixel
// drawn behind them (the frame with the label hidden); its drawn box must lie on the screen.
struct Reading {
    std::vector<std::string> texts;     // the texts seen, in drawing order
    std::vector<std::string> problems;  // one line a fault, naming the text
};
Reading read(const engine::NodePtr& scene);

}  // namespace legibility
