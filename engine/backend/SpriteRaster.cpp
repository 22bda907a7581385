// Turned, mirrored, stretched and modulated copies for the software renderer, resampled here and
// blended by SDL with one plain copy.
#include "engine/backend/SpriteRaster.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFixedShift = 16;  // texel positions in 16.16 fixed point
constexpr int64_t kOne = int64_t(1) << kFixedShift;

// a * (256 - f) + b * f over 256 for the four channels of two pixels, f in 0..255; two channels
// at a time, each in its own 16 bits.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
    const uint32_t ag = (((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

inline uint32_t mul8(uint32_t c, uint32_t m) { return (c * m + 127) / 255; }

// cos and sin of a turn in degrees, exact at the quarter turns (so a copy turned by 90 degrees
// lands on whole pixels as an upright one does).
void turn(float degrees, double& c, double& s) {
    const double d = std::fmod(double(degrees), 360.0) + (degrees < 0.f ? 360.0 : 0.0);
    if (d == 0.0 || d == 90.0 || d == 180.0 || d == 270.0) {
        const int q = int(d / 90.0);
        c = q == 0 ? 1.0 : q == 2 ? -1.0 : 0.0;
        s = q == 1 ? 1.0 : q == 3 ? -1.0 : 0.0;
        return;
    }
    c = std::cos(d * kPi / 180.0);
    s = std::sin(d * kPi / 180.0);
}

// A frame pixel's texel position, u = x * dudx + y * dudy + u0 (fixed point, x and y counted from
// the origin), likewise v.
struct Mapping {
    int originX, originY;
    int64_t u0, v0, dudx, dudy, dvdx, dvdy;
};

Mapping mappingOf(const SpriteRaster::Pixels& src, const SpriteRaster::Placement& p) {
    double c, s;
    turn(p.angle, c, s);
    const double kx = src.width / double(p.dst.w) * (p.mirrored ? -1.0 : 1.0);
    const double ky = src.height / double(p.dst.h);
    const double cx = p.dst.x + p.dst.w / 2.0, cy = p.dst.y + p.dst.h / 2.0;
    Mapping m;
    m.originX = int(std::floor(p.dst.x));
    m.originY = int(std::floor(p.dst.y));
    const auto fixed = [](double t) { return int64_t(std::llround(t * double(kOne))); };
    if (c == 1.0 && !p.mirrored) {
        // Upright: as SDL's own stretch, the steps cut to whole 16.16 units and the first pixel
        // half a step in, so that a pixel lying exactly between two texels takes the same one.
        m.dudx = int64_t(kx * double(kOne)), m.dvdy = int64_t(ky * double(kOne));
        m.dudy = m.dvdx = 0;
        m.u0 = m.dudx / 2 + fixed((m.originX - p.dst.x) * kx);
        m.v0 = m.dvdy / 2 + fixed((m.originY - p.dst.y) * ky);
        return m;
    }
    // At the centre of the origin pixel, turned back about the copy's centre, then scaled to texels.
    const double dx = m.originX + 0.5 - cx, dy = m.originY + 0.5 - cy;
    const double u = kx * (c * dx + s * dy) + src.width / 2.0;
    const double v = ky * (-s * dx + c * dy) + src.height / 2.0;
    m.u0 = fixed(u), m.v0 = fixed(v);
    m.dudx = fixed(kx * c), m.dudy = fixed(kx * s);
    m.dvdx = fixed(-ky * s), m.dvdy = fixed(ky * c);
    return m;
}

template <bool Smooth>
void rasterRows(const SpriteRaster::Pixels& src, const SpriteRaster::Placement& p,
                const SDL_Rect& area, uint32_t* out, int outPitch) {
    const Mapping m = mappingOf(src, p);
    const int64_t uEnd = int64_t(src.width) << kFixedShift, vEnd = int64_t(src.height) << kFixedShift;
    const uint32_t opaqueBits = src.opaque ? 0xFF000000u : 0u;
    const bool modulated = p.alpha != 255 || p.color.r != 255 || p.color.g != 255 || p.color.b != 255;
    const int lastX = src.width - 1, lastY = src.height - 1;
    for (int row = 0; row < area.h; ++row) {
        uint32_t* dst = out + ptrdiff_t(row) * outPitch;
        const int64_t x = area.x - m.originX, y = area.y + row - m.originY;
        int64_t u = m.u0 + x * m.dudx + y * m.dudy, v = m.v0 + x * m.dvdx + y * m.dvdy;
        for (int col = 0; col < area.w; ++col, u += m.dudx, v += m.dvdx) {
            if (u < 0 || v < 0 || u >= uEnd || v >= vEnd) {
                dst[col] = 0;  // beyond the picture's edge
                continue;
            }
            uint32_t px;
            if constexpr (Smooth) {
                // Between the four texel centres around the point, the edges repeated.
                const int64_t su = u - kOne / 2, sv = v - kOne / 2;
                const int x0 = int(su >> kFixedShift), y0 = int(sv >> kFixedShift);
                const uint32_t fx = uint32_t(su >> 8) & 0xFF, fy = uint32_t(sv >> 8) & 0xFF;
                const int xa = std::clamp(x0, 0, lastX), xb = std::clamp(x0 + 1, 0, lastX);
                const uint32_t* ra = src.data + ptrdiff_t(std::clamp(y0, 0, lastY)) * src.pitch;
                const uint32_t* rb = src.data + ptrdiff_t(std::clamp(y0 + 1, 0, lastY)) * src.pitch;
                px = lerp(lerp(ra[xa] | opaqueBits, ra[xb] | opaqueBits, fx),
                          lerp(rb[xa] | opaqueBits, rb[xb] | opaqueBits, fx), fy);
            } else {
                px = src.data[ptrdiff_t(v >> kFixedShift) * src.pitch + (u >> kFixedShift)] |
                     opaqueBits;
            }
            if (modulated) {
                px = mul8(px >> 24, p.alpha) << 24 | mul8((px >> 16) & 0xFF, p.color.r) << 16 |
                     mul8((px >> 8) & 0xFF, p.color.g) << 8 | mul8(px & 0xFF, p.color.b);
            }
            dst[col] = px;
        }
    }
}

// The alpha-less twin of ARGB8888 (red, green and blue in the same bits).
bool keepsArgbColours(uint32_t format) {
    int bpp = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    return SDL_PixelFormatEnumToMasks(format, &bpp, &r, &g, &b, &a) && bpp == 32 &&
           r == 0x00FF0000u && g == 0x0000FF00u && b == 0x000000FFu;
}

}  // namespace

void SpriteRaster::raster(const Pixels& src, const Placement& placement, const SDL_Rect& area,
                          uint32_t* out, int outPitch) {
    if (placement.smooth) {
        rasterRows<true>(src, placement, area, out, outPitch);
    } else {
        rasterRows<false>(src, placement, area, out, outPitch);
    }
}

SDL_Texture* SpriteRaster::readableTexture(SDL_Renderer* renderer, SDL_Surface* surface,
                                           uint32_t opaqueFormat) {
    const uint32_t format =
        opaqueFormat && keepsArgbColours(opaqueFormat) ? opaqueFormat : uint32_t(SDL_PIXELFORMAT_ARGB8888);
    if (SDL_ISPIXELFORMAT_INDEXED(surface->format->format) || SDL_HasColorKey(surface))
        return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (!t || SDL_LockTexture(t, nullptr, &pixels, &pitch) != 0) {
        if (t) SDL_DestroyTexture(t);
        return nullptr;
    }
    const bool converted = SDL_ConvertPixels(surface->w, surface->h, surface->format->format,
                                             surface->pixels, surface->pitch, format, pixels,
                                             pitch) == 0;
    SDL_UnlockTexture(t);
    if (!converted) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

SpriteRaster::~SpriteRaster() {
    if (scratch_) SDL_DestroyTexture(scratch_);
}

bool SpriteRaster::scratchFor(int width) {
    if (scratch_ && width <= scratchW_) return true;
    if (scratch_) SDL_DestroyTexture(scratch_);
    scratchW_ = std::max(width, 256);
    scratchH_ = std::max(kScratchPixels / scratchW_, 1);
    scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 scratchW_, scratchH_);
    if (!scratch_) return false;
    SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_BLEND);
    return true;
}

bool SpriteRaster::draw(const DrawItem& item, const SDL_Rect& clip) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(item.texture, &format, &access, &w, &h) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING ||
        !(format == SDL_PIXELFORMAT_ARGB8888 || keepsArgbColours(format)))
        return false;
    SDL_Rect area;
    if (!SDL_IntersectRect(&item.bounds, &clip, &area)) return true;  // nothing of it in the clip
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(item.texture, &mode);
    void* pixels = nullptr;
    int pitch = 0;
    if (!scratchFor(area.w) || SDL_LockTexture(item.texture, nullptr, &pixels, &pitch) != 0)
        return false;
    const Pixels src{static_cast<const uint32_t*>(pixels), pitch / 4, w, h,
                     format != SDL_PIXELFORMAT_ARGB8888};
    const Placement placement{item.dst,   item.angle, item.mirrored,
                              item.color, item.alpha, mode != SDL_ScaleModeNearest};
    // Band by band through the scratch texture (locking it again waits for the copy queued from
    // it before).
    for (int top = area.y; top < area.y + area.h; top += scratchH_) {
        const SDL_Rect band{area.x, top, area.w, std::min(scratchH_, area.y + area.h - top)};
        const SDL_Rect part{0, 0, band.w, band.h};
        void* out = nullptr;
        int outPitch = 0;
        if (SDL_LockTexture(scratch_, &part, &out, &outPitch) != 0) break;
        raster(src, placement, band, static_cast<uint32_t*>(out), outPitch / 4);
        SDL_UnlockTexture(scratch_);
        SDL_RenderCopy(renderer_, scratch_, &part, &band);
    }
    SDL_UnlockTexture(item.texture);
    return true;
}

}  // namespace engine
