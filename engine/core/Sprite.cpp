// Picture nodes: the content size follows the picture file.
#include "engine/core/Sprite.h"

#include "engine/core/Resources.h"

namespace engine {

SpritePtr Sprite::create(const std::string& file) {
    auto s = std::make_shared<Sprite>();
    s->setAnchorPoint({0.5f, 0.5f});
    s->setFile(file);
    return s;
}

void Sprite::setFile(const std::string& file) {
    file_ = file;
    setContentSize(file.empty() ? Size{} : Resources::shared().imageSize(file));
    Resources::shared().pictureWanted(file);
}

}  // namespace engine
