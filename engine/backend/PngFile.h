// PNG pictures read into and written from SDL surfaces with libpng itself: SDL_image would bring a
// JPEG, TIFF and WebP decoder (and their libraries) to start-up for pictures the game never has.
#pragma once

#include <cstdio>
#include <string>

struct SDL_Surface;

namespace engine {

class PngFile {
public:
    // The picture as an RGBA32 surface (every PNG colour type and depth brought to 8-bit RGBA), or
    // null with `error` set.
    static SDL_Surface* read(const std::string& path, std::string& error);
    // Writes the surface as 8-bit RGBA PNG; false with `error` set.
    static bool write(SDL_Surface* surface, std::FILE* out, std::string& error);
    // Writes the surface as a PNG file beside `path` under a fresh name and renames it over it: a
    // failed write never leaves a partial picture under the name, and no link or device at either
    // name is written through. False, after one log line naming the file, when it cannot be.
    static bool save(SDL_Surface* surface, const std::string& path);
};

}  // namespace engine
