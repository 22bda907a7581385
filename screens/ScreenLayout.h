// Lays screens out in the visible area: 750-unit layouts centred in its width, and their
// backdrops (the felt, the dimming shades, the table rail) over the whole frame, so no edge of a
// picture shows at any aspect.
#pragma once

#include "engine/core/Node.h"

namespace screenlayout {

// Layout node names with a meaning here: a picture covering the frame, a dimming shade filling
// it, and the table rail repeated sideways to its edges.
inline constexpr const char* BACKGROUND = "bg";
inline constexpr const char* SHADE = "shade";
inline constexpr const char* TABLE_RAIL = "tableRail";
// The rail's copies beside it.
inline constexpr const char* TABLE_RAIL_PART = "tableRailPart";

// Centres a layout root in the visible width and lays every backdrop of its subtree (hidden
// panels included) over the frame. The result depends on the frame size alone, so a screen laid
// out again after any sequence of sizes looks as one built at the last.
void fitLayout(engine::Node& root);
// Scales a picture uniformly about the frame's centre so that it covers the frame.
void coverFrame(engine::Node& picture);
// Stretches a picture to fill the frame exactly.
void fillFrame(engine::Node& picture);
// Adds copies of a horizontally repeating picture beside it (as its children) until they reach
// both edges of the frame; copies from an earlier layout are replaced.
void repeatToFrameEdges(engine::Node& picture);

}  // namespace screenlayout
