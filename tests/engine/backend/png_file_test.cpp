// PNG pictures read and written with libpng: every colour type as 8-bit RGBA, and refusals with a
// reason; checked against SDL_image's own decoder.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "backend_helpers.h"
#include "engine/backend/PictureDecoder.h"
#include "engine/backend/PngFile.h"

using namespace engine;
using namespace backend_test;

namespace {

const std::string kPictures = std::string(LANTILO_TEST_SOURCE_DIR) + "/engine/backend/pictures/";

// Where two RGBA32 pictures differ, or empty when they are the same.
std::string difference(SDL_Surface* a, SDL_Surface* b) {
    // Checked first, since the row comparison relies on both pictures having the same width and
    // height.
    if (a->w != b->w || a->h != b->h) return "sizes differ";
    for (int y = 0; y < a->h; ++y) {
        // Rows start pitch bytes apart, which may be more than w * 4. Only the w * 4 bytes of real
        // pixels are compared, as any padding after them has no defined content.
        const auto* ra = static_cast<const Uint8*>(a->pixels) + y * a->pitch;
        const auto* rb = static_cast<const Uint8*>(b->pixels) + y * b->pitch;
        if (std::memcmp(ra, rb, size_t(a->w) * 4) != 0)
            return "row " + std::to_string(y) + " differs";
    }
    return "";
}

// Returns a new surface that the caller frees, or null when the file cannot be loaded. Converting
// to RGBA32 gives every colour type the byte layout that difference() assumes.
SDL_Surface* loadWithSdlImage(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

TEST(PngFile, EveryColourTypeReadsAsTheRgbaSdlImageDecodes) {
    for (const char* file :
         {"rgba.png", "rgb.png", "grey.png", "grey_alpha.png", "palette.png", "grey16.png",
          "rgba_interlaced.png"}) {
        SCOPED_TRACE(file);
        std::string error;
        SDL_Surface* ours = PngFile::read(kPictures + file, error);
        ASSERT_NE(ours, nullptr) << error;
        // difference() compares raw bytes, so a match means the same colours only if this format
        // holds.
        EXPECT_EQ(ours->format->format, SDL_PIXELFORMAT_RGBA32);
        SDL_Surface* theirs = loadWithSdlImage(kPictures + file);
        ASSERT_NE(theirs, nullptr) << IMG_GetError();
        EXPECT_EQ(difference(ours, theirs), "");
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
    }
}

// A picture reduced while it is decoded row by row comes out the same whether its rows arrive in
// order or only after the passes of an interlaced file.
TEST(PngFile, AnInterlacedPictureIsReducedAsItsPlainTwin) {
    for (const float scale : {0.5f, 0.7f}) {
        SCOPED_TRACE(scale);
        PictureDecoder::Result plain = PictureDecoder::decode(kPictures + "rgba.png", scale);
        PictureDecoder::Result interlaced =
            PictureDecoder::decode(kPictures + "rgba_interlaced.png", scale);
        ASSERT_NE(plain.surface, nullptr) << plain.error;
        ASSERT_NE(interlaced.surface, nullptr) << interlaced.error;
        // Two pictures left at full size would match as well, so this makes sure that a reduction
        // took place.
        EXPECT_LT(plain.surface->w, 5);
        EXPECT_EQ(difference(plain.surface, interlaced.surface), "");
        EXPECT_EQ(plain.opaque, interlaced.opaque);
        SDL_FreeSurface(plain.surface);
        SDL_FreeSurface(interlaced.surface);
    }
}

TEST(PngFile, WhatCannotBeReadIsRefusedWithAReason) {
    TempDir dir;
    const std::string whole = readBytes(kPictures + "rgba.png");
    // Half of the file keeps the PNG signature, so it gets past the check that stops text.png and
    // fails later, with a different reason.
    std::ofstream(dir.file("cut.png"), std::ios::binary) << whole.substr(0, whole.size() / 2);
    std::ofstream(dir.file("text.png")) << "plain text, not a picture";
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir.file("missing.png"), "cannot open"},
        {dir.file("text.png"), "not a PNG file"},
        {dir.file("cut.png"), "not a readable PNG"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(PngFile::read(c.path, error), nullptr) << c.path;
        // Only part of the message is required, so it may say more than the reason.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    }
}

TEST(PngFile, AWrittenPictureReadsBackAsItWas) {
    TempDir dir;
    // The channel order differs from RGBA32 on purpose: a writer that copied the bytes unconverted
    // would swap colours and fail the comparison.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < picture->h; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(picture->pixels) + y * picture->pitch);
        // Every value fits a byte without wrapping: x * 7 reaches 252, y * 11 reaches 242 and
        // alpha falls from 255 to 147. Each channel follows its own pattern, so exchanged
        // channels, rows or columns would show.
        for (int x = 0; x < picture->w; ++x)
            row[x] = SDL_MapRGBA(picture->format, Uint8(x * 7), Uint8(y * 11), Uint8(x ^ y),
                                 Uint8(255 - x * 3));
    }
    std::FILE* out = std::fopen(dir.file("out.png").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::string error;
    ASSERT_TRUE(PngFile::write(picture, out, error)) << error;
    // The caller owns the stream. It must be closed before the file is read back, or the last
    // bytes may still sit in its buffer.
    std::fclose(out);
    SDL_Surface* expected = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_RGBA32, 0);
    // Read back with SDL_image and not with PngFile::read, so that a mistake shared by our reader
    // and writer cannot cancel itself out.
    SDL_Surface* back = loadWithSdlImage(dir.file("out.png"));
    ASSERT_NE(back, nullptr) << IMG_GetError();
    EXPECT_EQ(difference(back, expected), "");
    SDL_FreeSurface(back);
    SDL_FreeSurface(expected);
    SDL_FreeSurface(picture);
}

}  // namespace
