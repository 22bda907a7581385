// Picture sizes for sprites and buttons, read from the files once and remembered.
#pragma once

#include <map>
#include <mutex>

#include "engine/core/Resources.h"

namespace engine {

class SdlImageInfo : public ImageInfo {
public:
    // A PNG's size comes from its header alone; a BMP is loaded with SDL; other formats are not
    // pictures to the game.
    // nullopt when the file is missing or not a picture (not remembered, so a file written later
    // is seen).
    std::optional<Size> imageSize(const std::string& fullPath) override;

private:
    std::mutex mutex_;  // the start-up check reads sizes on a thread of its own
    std::map<std::string, Size> sizes_;
};

}  // namespace engine
