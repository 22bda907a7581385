// Picture sizes for sprites and buttons, read from the files once and remembered.
#include "engine/backend/SdlImageInfo.h"

#include <SDL.h>

#include <cstring>
#include <fstream>

namespace engine {
namespace {

// Finds a picture's width and height, opening its file only when the size is not yet in the shared
// map. A lookup tries the map, then the PNG header, then a full BMP load. Each reader gives
// nothing for a file it cannot read, so control falls through to the next.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Width and height from the IHDR chunk that every PNG starts with.
std::optional<Size> pngHeaderSize(const std::string& path) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[24];
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return std::nullopt;
    if (std::memcmp(head, signature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return std::nullopt;
    // The signature takes bytes 0 to 7, the chunk's length and type 8 to 15, then width and height
    // follow, high byte first: 00 00 01 40 is 320.
    const uint32_t w = bigEndian32(head + 16), h = bigEndian32(head + 20);
    if (w == 0 || h == 0) return std::nullopt;
    return Size(static_cast<float>(w), static_cast<float>(h));
}

std::optional<Size> bmpSize(const std::string& path) {
    SDL_Surface* s = SDL_LoadBMP(path.c_str());
    if (!s) return std::nullopt;
    Size size(static_cast<float>(s->w), static_cast<float>(s->h));
    SDL_FreeSurface(s);
    return size;
}

}  // namespace

std::optional<Size> SdlImageInfo::imageSize(const std::string& fullPath) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto it = sizes_.find(fullPath); it != sizes_.end()) return it->second;
    }
    // Read with the mutex released, so a slow file holds up no other lookup. Two threads may both
    // read the same new file; the second store only replaces the first.
    std::optional<Size> size = pngHeaderSize(fullPath);
    if (!size) size = bmpSize(fullPath);
    std::lock_guard<std::mutex> lock(mutex_);
    if (size) sizes_[fullPath] = *size;
    return size;
}

}  // namespace engine
