// Text nodes: the content size is re-measured whenever the text changes.
#include "engine/core/Label.h"

#include "engine/core/Resources.h"

namespace engine {

LabelPtr Label::create(const std::string& text, const std::string& font, float fontSize) {
    auto l = std::make_shared<Label>();
    l->setAnchorPoint({0.5f, 0.5f});
    l->text_ = text;
    l->font_ = font;
    l->fontSize_ = fontSize;
    l->measure();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    measure();
}

void Label::measure() { setContentSize(Resources::shared().textSize(text_, font_, fontSize_)); }

}  // namespace engine
