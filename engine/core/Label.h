// A one-line text node drawn with a TrueType font; its content size follows the text.
#pragma once

#include <string>

#include "engine/core/Node.h"

namespace engine {

class Label;
using LabelPtr = std::shared_ptr<Label>;

class Label : public Node {
public:
    static LabelPtr create(const std::string& text, const std::string& font, float fontSize);
    const char* kind() const override { return "label"; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFont() const { return font_; }
    float getFontSize() const { return fontSize_; }
    void setTextColor(const Color4B& c) { textColor_ = c; }
    const Color4B& getTextColor() const { return textColor_; }
    // Optional dark outline, in units (0 = none).
    void enableOutline(const Color4B& c, int width) { outlineColor_ = c; outlineWidth_ = width; }
    int getOutlineWidth() const { return outlineWidth_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }

private:
    void measure();
    std::string text_;
    std::string font_;
    float fontSize_ = 12.f;
    Color4B textColor_;
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineWidth_ = 0;
};

}  // namespace engine
