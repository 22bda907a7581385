// Picture sizes for sprites and buttons, read from the files once and remembered.
#pragma once

#include <map>

#include "engine/core/Resources.h"

namespace engine {

class SdlImageInfo : public ImageInfo {
public:
    // A PNG's size comes from its header alone; other formats are decoded with SDL2_image.
    // nullopt when the file is missing or not a picture (not remembered, so a file written later
    // is seen).
    std::optional<Size> imageSize(const std::string& fullPath) override;

private:
    std::map<std::string, Size> sizes_;
};

}  // namespace engine
