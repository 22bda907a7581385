// Measures labels against the pictures beneath them in the software renderer's frame.
#include "legibility_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Button.h"
#include "engine/core/Director.h"
#include "engine/core/Sprite.h"
#include "frontend_helpers.h"

namespace legibility {

namespace {

using frontend_test::FrontendTest;

double linear(uint8_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// As the renderer draws: children of negative depth, the node, then its other children.
void inDrawingOrder(const engine::NodePtr& node, std::vector<engine::NodePtr>& out) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        inDrawingOrder(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) inDrawingOrder(children[i], out);
}

bool isPicture(const engine::Node& node) {
    return dynamic_cast<const engine::Sprite*>(&node) || dynamic_cast<const engine::Button*>(&node);
}

// It and its ancestors visible, none of them fully transparent.
bool isShown(const engine::Node& node) {
    for (const engine::Node* n = &node; n; n = n->getParent())
        if (!n->isVisible() || n->getOpacity() == 0) return false;
    return true;
}

bool isOpaque(const engine::Node& node) {
    for (const engine::Node* n = &node; n; n = n->getParent())
        if (n->getOpacity() != 255) return false;
    return true;
}

bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float kSlack = 0.5f;  // rounding of positions
    return inner.origin.x >= outer.origin.x - kSlack && inner.origin.y >= outer.origin.y - kSlack &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + kSlack &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + kSlack;
}

std::string describe(const engine::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.0f, %.0f)-(%.0f, %.0f)", r.origin.x, r.origin.y,
                  r.origin.x + r.size.width, r.origin.y + r.size.height);
    return text;
}

// The label's drawn box in world units: its content box grown by its outline.
engine::Rect drawnBox(const engine::Label& label) {
    engine::Rect box = FrontendTest::worldBox(label);
    const float outline = static_cast<float>(label.getOutlineWidth()) *
                          (box.size.width / std::max(label.getContentSize().width, 1e-3f));
    box.origin = box.origin - engine::Vec2{outline, outline};
    box.size = {box.size.width + 2 * outline, box.size.height + 2 * outline};
    return box;
}

// The frame's pixels in the box without the label's letters: drawn in a transparent colour, so
// that what it carries (a plate beneath it) stays.
FrontendTest::Pixels pixelsWithout(const engine::Label& label, const engine::Rect& box) {
    auto& shown = const_cast<engine::Label&>(label);
    const engine::Color4B colour = shown.getTextColor();
    shown.setTextColor({colour.r, colour.g, colour.b, 0});
    FrontendTest::Pixels behind = FrontendTest::drawnPixels(box);
    shown.setTextColor(colour);
    return behind;
}

// The last picture drawn before the label that holds the point.
engine::NodePtr panelUnder(const std::vector<engine::NodePtr>& order, const engine::Label& label,
                           const engine::Vec2& point) {
    engine::NodePtr panel;
    for (const auto& node : order) {
        if (node.get() == &label) break;
        if (isPicture(*node) && isShown(*node) && FrontendTest::worldBox(*node).contains(point))
            panel = node;
    }
    return panel;
}

// `letters` are the indexes of the pixels the label changes, `behind` the pixels without it.
std::vector<std::string> problemsOf(const std::vector<engine::NodePtr>& order,
                                    const engine::Label& label, const std::vector<size_t>& letters,
                                    const FrontendTest::Pixels& behind) {
    const std::string name = "\"" + label.getString() + "\"";
    std::vector<std::string> problems;
    const engine::Rect ink = behind.worldBoxOf(letters);
    const engine::Vec2 centre = ink.origin + engine::Vec2{ink.size.width / 2, ink.size.height / 2};
    const engine::NodePtr panel = panelUnder(order, label, centre);
    if (!panel) {
        problems.push_back(name + " lies on no picture");
    } else if (!inside(ink, FrontendTest::worldBox(*panel))) {
        problems.push_back(name + " " + describe(ink) + " leaves its panel " + panel->getName() +
                           " " + describe(FrontendTest::worldBox(*panel)));
    }
    double least = 1e9;
    for (size_t i : letters)
        least = std::min(least, contrast(label.getTextColor(), behind.colors[i]));
    if (least < kLeastContrast) {
        char text[64];
        std::snprintf(text, sizeof text, " has %.2f : 1 against what lies behind it", least);
        problems.push_back(name + text);
    }
    return problems;
}

}  // namespace

double luminance(const engine::Color4B& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(const engine::Color4B& a, const engine::Color4B& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Reading read(const engine::NodePtr& scene) {
    std::vector<engine::NodePtr> order;
    inDrawingOrder(scene, order);
    const engine::Rect screen{{0.f, 0.f}, engine::Director::shared().getVisibleSize()};
    Reading reading;
    for (const auto& node : order) {
        auto label = std::dynamic_pointer_cast<engine::Label>(node);
        // A label fading in or out is measured when it is fully there.
        if (!label || label->getString().empty() || !isShown(*label) || !isOpaque(*label)) continue;
        const engine::Rect box = drawnBox(*label);
        const FrontendTest::Pixels behind = pixelsWithout(*label, box);
        const FrontendTest::Pixels shown = FrontendTest::drawnPixels(box);
        std::vector<size_t> letters;
        for (size_t i = 0; i < shown.colors.size(); ++i)
            if (shown.colors[i] != behind.colors[i]) letters.push_back(i);
        if (letters.empty()) continue;  // covered by what is drawn over it
        reading.texts.push_back(label->getString());
        if (!inside(box, screen))
            reading.problems.push_back("\"" + label->getString() + "\" " + describe(box) +
                                       " runs off the screen");
        for (auto& p : problemsOf(order, *label, letters, behind))
            reading.problems.push_back(std::move(p));
    }
    return reading;
}

}  // namespace legibility
