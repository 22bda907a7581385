// A picture node drawn from an image file; its content size is the image's size.
#pragma once

#include <string>

#include "engine/core/Node.h"

namespace engine {

class Sprite;
using SpritePtr = std::shared_ptr<Sprite>;

class Sprite : public Node {
public:
    static SpritePtr create(const std::string& file);
    const char* kind() const override { return "sprite"; }
    const std::string& getFile() const { return file_; }
    // Changes the picture; the content size follows the new image.
    void setFile(const std::string& file);

private:
    std::string file_;
};

}  // namespace engine
