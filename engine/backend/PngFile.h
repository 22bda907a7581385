// PNG pictures read into and written from SDL surfaces with libpng itself: SDL_image would bring a
// JPEG, TIFF and WebP decoder (and their libraries) to start-up for pictures the game never has.
#pragma once

#include <cstdio>
#include <string>

struct SDL_Surface;

namespace engine {

// Takes a picture row by row as it is decoded: 8-bit RGBA, top row first.
class PngRows {
public:
    virtual ~PngRows() = default;
    // The picture's size, before any row; false stops the reading (out of memory).
    virtual bool begin(int width, int height) = 0;
    // Where row y is to be decoded (width x 4 bytes), then told when it is there.
    virtual unsigned char* rowBuffer(int y) = 0;
    virtual void rowDone(int y) = 0;
};

class PngFile {
public:
    // Decodes the picture into `to` a row at a time, so that a reader that reduces it never holds
    // it whole (interlaced pictures excepted: they are decoded whole first). False with `error`
    // set; rows already given may then be a part of the picture.
    static bool readRows(const std::string& path, PngRows& to, std::string& error);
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
