// PNG pictures read into and written from SDL surfaces with libpng, and PNG files saved whole.
#include "engine/backend/PngFile.h"

#include <SDL.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TempFile.h"

namespace engine {
namespace {

// libpng reports a failure by jumping back to the setjmp of the call under way; the message is
// kept for it. No C++ object with a destructor lives between the setjmp and a jump.
struct Failure {
    std::jmp_buf jump;
    char message[256] = "";
};

void fail(png_structp png, png_const_charp message) {
    auto* f = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(f->message, sizeof f->message, "%s", message);
    std::longjmp(f->jump, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Decodes into `to`; false on a libpng error. `whole` holds an interlaced picture while its passes
// fill it.
bool decode(std::FILE* in, Failure& failure, PngRows& to, std::vector<png_byte>& whole,
            std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, fail, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    if (setjmp(failure.jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, in);
    // The chunks' CRCs already check what was read; zlib's own Adler-32 over the inflated bytes
    // would cost a tenth of the decoding again.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Every colour type and depth to 8-bit RGBA: palettes and grey expanded, transparency to
    // alpha, 16-bit stripped, an opaque alpha added where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (!to.begin(int(w), int(h))) png_error(png, "out of memory");
    if (passes == 1) {
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, to.rowBuffer(int(y)), nullptr);
            to.rowDone(int(y));
        }
    } else {
        const size_t stride = size_t(w) * 4;
        whole.resize(stride * h);
        rows.resize(h);
        for (png_uint_32 y = 0; y < h; ++y) rows[y] = whole.data() + stride * y;
        png_read_image(png, rows.data());
        for (png_uint_32 y = 0; y < h; ++y) {
            std::memcpy(to.rowBuffer(int(y)), rows[y], stride);
            to.rowDone(int(y));
        }
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Rows straight into an RGBA32 surface made at the picture's size.
class SurfaceRows : public PngRows {
public:
    ~SurfaceRows() override { SDL_FreeSurface(surface_); }
    bool begin(int width, int height) override {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
        return surface_ != nullptr;
    }
    unsigned char* rowBuffer(int y) override {
        return static_cast<unsigned char*>(surface_->pixels) + size_t(y) * size_t(surface_->pitch);
    }
    void rowDone(int) override {}
    SDL_Surface* take() {
        SDL_Surface* s = surface_;
        surface_ = nullptr;
        return s;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

bool encode(std::FILE* out, SDL_Surface* rgba, Failure& failure, std::vector<png_bytep>& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, fail, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (setjmp(failure.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(rgba->w), png_uint_32(rgba->h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool PngFile::readRows(const std::string& path, PngRows& to, std::string& error) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        error = "cannot open \"" + path + "\"";
        return false;
    }
    unsigned char signature[8] = {};
    const bool png = std::fread(signature, 1, 8, in) == 8 && png_sig_cmp(signature, 0, 8) == 0;
    std::rewind(in);
    Failure failure;
    std::vector<png_byte> whole;
    std::vector<png_bytep> rows;
    const bool ok = png && decode(in, failure, to, whole, rows);
    std::fclose(in);
    if (!ok) error = png ? std::string("not a readable PNG: ") + failure.message : "not a PNG file";
    return ok;
}

SDL_Surface* PngFile::read(const std::string& path, std::string& error) {
    SurfaceRows surface;
    return readRows(path, surface, error) ? surface.take() : nullptr;
}

bool PngFile::write(SDL_Surface* surface, std::FILE* out, std::string& error) {
    SDL_Surface* rgba = surface->format->format == SDL_PIXELFORMAT_RGBA32
                            ? surface
                            : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        error = SDL_GetError();
        return false;
    }
    std::vector<png_bytep> rows(size_t(rgba->h));
    for (int y = 0; y < rgba->h; ++y)
        rows[size_t(y)] = static_cast<png_bytep>(rgba->pixels) + size_t(y) * size_t(rgba->pitch);
    Failure failure;
    const bool ok = encode(out, rgba, failure, rows);
    if (rgba != surface) SDL_FreeSurface(rgba);
    if (!ok) error = failure.message;
    if (ok && (std::fflush(out) != 0 || std::ferror(out))) {
        error = "write failed";
        return false;
    }
    return ok;
}

bool PngFile::save(SDL_Surface* surface, const std::string& path) {
    TempFile partial;
    if (!partial.create(path, 0666)) {
        logError("screenshot: cannot write \"%s\": %s", path.c_str(), partial.error().c_str());
        return false;
    }
    const int fd = ::dup(partial.fd());
    std::FILE* out = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!out && fd >= 0) ::close(fd);
    std::string why = out ? "" : std::strerror(errno);
    const bool written = out && PngFile::write(surface, out, why);
    if (out && std::fclose(out) != 0 && written) why = std::strerror(errno);
    if (!written || !why.empty()) {
        logError("screenshot: cannot write \"%s\": %s", path.c_str(), why.c_str());
        return false;
    }
    if (!partial.replaceTarget()) {
        logError("screenshot: cannot write \"%s\": %s", path.c_str(), partial.error().c_str());
        return false;
    }
    return true;
}

}  // namespace engine
