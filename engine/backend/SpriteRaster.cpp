// The software renderer's copies of pictures: resampled and modulated where they need it, then
// blended onto the canvas.
#include "engine/backend/SpriteRaster.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/backend/PixelLanes.h"

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;
using lanes::kFixedShift;
using lanes::kOne;
using lanes::lerp;
using lanes::modulate;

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
    // At the centre of the origin pixel, turned back about the copy's centre, then scaled to
    // texels.
    const double dx = m.originX + 0.5 - cx, dy = m.originY + 0.5 - cy;
    const double u = kx * (c * dx + s * dy) + src.width / 2.0;
    const double v = ky * (-s * dx + c * dy) + src.height / 2.0;
    m.u0 = fixed(u), m.v0 = fixed(v);
    m.dudx = fixed(kx * c), m.dudy = fixed(kx * s);
    m.dvdx = fixed(-ky * s), m.dvdy = fixed(ky * c);
    return m;
}

// Where a row's pixels cross a picture's edges along one texel coordinate, t + k * dt at the k-th
// pixel of a row whose first pixel is at t: k = (edge - t) / dt, a straight line down the rows
// (t moves by rowStep a row), so each row costs no division.
struct Crossings {
    int64_t dt, end;
    double atZero, atEnd, perRow;  // for the area's first row

    Crossings(int64_t t, int64_t dt, int64_t rowStep, int64_t end) : dt(dt), end(end) {
        const double d = dt ? double(dt) : 1.0;
        atZero = double(-t) / d, atEnd = double(end - t) / d, perRow = double(-rowStep) / d;
    }
    // Narrows [lo, hi) to the pixels of row `row` (starting at t) inside the edges, roughly.
    void narrow(int row, int64_t t, double& lo, double& hi) const {
        if (dt == 0) {
            if (t < 0 || t >= end) hi = lo;
            return;
        }
        const double a = atZero + row * perRow, b = atEnd + row * perRow;
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
    }
};

// The run of a row's pixels [first, last) whose texel positions u + k * du, v + k * dv lie within
// the picture, out of `count`: the estimate is moved to the exact pixels by the same integers the
// pixels are sampled at, so a row cut anywhere gives the same pixels.
void runInside(int row, int64_t u, int64_t v, int64_t du, int64_t dv, int64_t uEnd, int64_t vEnd,
               const Crossings& cu, const Crossings& cv, int count, int& first, int& last) {
    double lo = 0.0, hi = double(count);
    cu.narrow(row, u, lo, hi);
    cv.narrow(row, v, lo, hi);
    if (hi <= lo) {
        first = last = 0;
        return;
    }
    const auto inside = [&](int64_t k) {
        const int64_t uk = u + k * du, vk = v + k * dv;
        return uk >= 0 && vk >= 0 && uk < uEnd && vk < vEnd;
    };
    int a = std::clamp(int(std::ceil(lo)), 0, count), b = std::clamp(int(std::ceil(hi)), 0, count);
    while (a > 0 && inside(a - 1)) --a;
    while (a < b && !inside(a)) ++a;
    while (b < count && inside(b)) ++b;
    while (b > a && !inside(b - 1)) --b;
    first = a, last = b;
}

// A run of texels copied as they are (a copy at the picture's own size, at whole pixels),
// modulated; four at a time with SSE2, the same sums as modulate().
template <bool Modulated>
void copyRun(const uint32_t* from, uint32_t* to, int n, uint32_t opaqueBits, uint32_t ma,
             uint32_t mr, uint32_t mg, uint32_t mb) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), bits = _mm_set1_epi32(int(opaqueBits));
    const __m128i mod = lanes::modulationOf(ma, mr, mg, mb);
    for (; i + 4 <= n; i += 4) {
        __m128i px =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), bits);
        if constexpr (Modulated) {
            px = _mm_packus_epi16(lanes::modulated(_mm_unpacklo_epi8(px, zero), mod),
                                  lanes::modulated(_mm_unpackhi_epi8(px, zero), mod));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), px);
    }
#endif
    for (; i < n; ++i) {
        uint32_t px = from[i] | opaqueBits;
        if constexpr (Modulated) px = modulate(px, ma, mr, mg, mb);
        to[i] = px;
    }
}

#if defined(__SSE2__)
// An upright stretch, sampled linearly in two passes: each row's two source rows mixed down into
// one (four texels at a time), then each pixel mixed across from two texels of that row, with the
// weights of every column worked out once for the area. Each pass rounds as lerp() does.
class UprightStretch {
public:
    UprightStretch(const SpriteRaster::Pixels& src, int64_t u, int64_t dudx, int count)
        : src_(src), at_(size_t(count)), f_(size_t(count)) {
        // Each column's pair of texels and the weight of its second, as lanes::across takes them.
        const int lastPair = std::max(src.width - 2, 0);
        for (int k = 0; k < count; ++k, u += dudx) {
            const int64_t su = u - kOne / 2;
            const int x0 = int(su >> kFixedShift);
            const int f = x0 < 0 || src.width < 2 ? 0 : x0 > lastPair ? 256 : int((su >> 8) & 0xFF);
            at_[size_t(k)] = std::clamp(x0, 0, lastPair);
            f_[size_t(k)] = f;
        }
        mixed_.resize(size_t(src.width) + 4);
    }
    // Pixels [first, last) of the row whose texel row position is v into dst[first, last).
    void row(int64_t v, int first, int last, uint32_t opaqueBits, const lanes::Modulation& mod,
             uint32_t* dst) {
        const int64_t sv = v - kOne / 2;
        const int y0 = int(sv >> kFixedShift);
        const uint32_t* above = src_.data + ptrdiff_t(std::max(y0, 0)) * src_.pitch;
        const uint32_t* below =
            src_.data + ptrdiff_t(std::min(y0 + 1, src_.height - 1)) * src_.pitch;
        mixDown(above, below, uint32_t(sv >> 8) & 0xFF, at_[size_t(first)],
                std::min(at_[size_t(last - 1)] + 2, src_.width), opaqueBits);
        lanes::across(mixed_.data(), &at_[size_t(first)], &f_[size_t(first)], last - first, mod,
                      dst + first);
    }

private:
    // mixed_[i] = above[i] * (256 - fy) + below[i] * fy over 256, for i in [from, to).
    void mixDown(const uint32_t* above, const uint32_t* below, uint32_t fy, int from, int to,
                 uint32_t opaqueBits) {
        const __m128i zero = _mm_setzero_si128(), bits = _mm_set1_epi32(int(opaqueBits));
        const __m128i f = _mm_set1_epi16(short(fy));
        int i = from;
        for (; i + 4 <= to; i += 4) {
            const __m128i a =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i)), bits);
            const __m128i b =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(below + i)), bits);
            const __m128i lo =
                lanes::lerpLanes(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), f);
            const __m128i hi =
                lanes::lerpLanes(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), f);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed_.data() + i),
                             _mm_packus_epi16(lo, hi));
        }
        for (; i < to; ++i)
            mixed_[size_t(i)] = lerp(above[i] | opaqueBits, below[i] | opaqueBits, fy);
    }

    const SpriteRaster::Pixels& src_;
    std::vector<int> at_, f_;      // each pixel's pair of texels and its second's weight
    std::vector<uint32_t> mixed_;  // the row mixed down, at the picture's width
};
#endif

template <bool Smooth, bool Modulated>
SDL_Rect rasterRows(const SpriteRaster::Pixels& src, const SpriteRaster::Placement& p,
                    const SDL_Rect& area, uint32_t* out, int outPitch) {
    const Mapping m = mappingOf(src, p);
    const int64_t uEnd = int64_t(src.width) << kFixedShift, vEnd = int64_t(src.height)
                                                                   << kFixedShift;
    const uint32_t opaqueBits = src.opaque ? 0xFF000000u : 0u;
    const uint32_t ma = p.alpha, mr = p.color.r, mg = p.color.g, mb = p.color.b;
    int left = area.w, right = 0, top = area.h, bottom = 0;  // what the picture reaches
    const int64_t x = area.x - m.originX, y0 = area.y - m.originY;
    const Crossings cu(m.u0 + x * m.dudx + y0 * m.dudy, m.dudx, m.dudy, uEnd);
    const Crossings cv(m.v0 + x * m.dvdx + y0 * m.dvdy, m.dvdx, m.dvdy, vEnd);
    // At the picture's own size, at whole pixels, each pixel is one texel, however it is sampled.
    const bool texelForPixel = m.dudx == kOne && m.dvdy == kOne && m.dudy == 0 && m.dvdx == 0 &&
                               ((m.u0 - kOne / 2) & (kOne - 1)) == 0 &&
                               ((m.v0 - kOne / 2) & (kOne - 1)) == 0;
#if defined(__SSE2__)
    // Upright and stretched, sampled linearly: in two passes.
    std::optional<UprightStretch> stretch;
    if (Smooth && !texelForPixel && m.dudy == 0 && m.dvdx == 0 && m.dudx > 0)
        stretch.emplace(src, m.u0 + x * m.dudx, m.dudx, area.w);
#endif
    for (int row = 0; row < area.h; ++row) {
        uint32_t* dst = out + ptrdiff_t(row) * outPitch;
        const int64_t y = y0 + row;
        int64_t u = m.u0 + x * m.dudx + y * m.dudy, v = m.v0 + x * m.dvdx + y * m.dvdy;
        int first = 0, last = 0;
        runInside(row, u, v, m.dudx, m.dvdx, uEnd, vEnd, cu, cv, area.w, first, last);
        // Beyond the picture's edges: clear.
        std::fill(dst, dst + first, 0u);
        std::fill(dst + last, dst + area.w, 0u);
        if (first < last) {
            left = std::min(left, first), right = std::max(right, last);
            top = std::min(top, row), bottom = row + 1;
        }
        u += first * m.dudx, v += first * m.dvdx;
        if (texelForPixel) {
            if (first < last) {
                copyRun<Modulated>(
                    src.data + ptrdiff_t(v >> kFixedShift) * src.pitch + (u >> kFixedShift),
                    dst + first, last - first, opaqueBits, ma, mr, mg, mb);
            }
            continue;
        }
        int col = first;
#if defined(__SSE2__)
        if (stretch) {
            if (first < last) stretch->row(v, first, last, opaqueBits, {ma, mr, mg, mb}, dst);
            continue;
        }
#endif
        if constexpr (!Smooth) {
            // The nearest texels, gathered a few at a time, then modulated as a run.
            uint32_t texels[16];
            while (col < last) {
                const int n = std::min(16, last - col);
                for (int i = 0; i < n; ++i, u += m.dudx, v += m.dvdx)
                    texels[i] =
                        src.data[ptrdiff_t(v >> kFixedShift) * src.pitch + (u >> kFixedShift)];
                copyRun<Modulated>(texels, dst + col, n, opaqueBits, ma, mr, mg, mb);
                col += n;
            }
        } else if (first < last) {
            lanes::bilinear(src, u, v, m.dudx, m.dvdx, last - first, {ma, mr, mg, mb}, dst + first);
        }
    }
    if (left >= right) return {area.x, area.y, 0, 0};
    return {area.x + left, area.y + top, right - left, bottom - top};
}

}  // namespace

SDL_Rect SpriteRaster::raster(const Pixels& src, const Placement& placement, const SDL_Rect& area,
                              uint32_t* out, int outPitch) {
    const bool modulated = placement.alpha != 255 || !(placement.color == Color3B{});
    if (placement.smooth) {
        return modulated ? rasterRows<true, true>(src, placement, area, out, outPitch)
                         : rasterRows<true, false>(src, placement, area, out, outPitch);
    }
    return modulated ? rasterRows<false, true>(src, placement, area, out, outPitch)
                     : rasterRows<false, false>(src, placement, area, out, outPitch);
}

SDL_Texture* SpriteRaster::readableTexture(SDL_Renderer* renderer, SDL_Surface* surface,
                                           uint32_t opaqueFormat) {
    const uint32_t format = opaqueFormat && Canvas::keepsArgbColours(opaqueFormat)
                                ? opaqueFormat
                                : uint32_t(SDL_PIXELFORMAT_ARGB8888);
    // A palette or a colour key is turned into colours and alpha first.
    SDL_Surface* direct = nullptr;
    if (SDL_ISPIXELFORMAT_INDEXED(surface->format->format) || SDL_HasColorKey(surface)) {
        direct = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!direct) return nullptr;
        surface = direct;
    }
    SDL_Texture* t =
        SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    void* pixels = nullptr;
    int pitch = 0;
    bool converted = false;
    if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
        converted = SDL_ConvertPixels(surface->w, surface->h, surface->format->format,
                                      surface->pixels, surface->pitch, format, pixels, pitch) == 0;
        SDL_UnlockTexture(t);
    }
    if (direct) SDL_FreeSurface(direct);
    if (!converted) {
        if (t) SDL_DestroyTexture(t);
        return nullptr;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
}

bool SpriteRaster::draw(const DrawItem& item, const SDL_Rect& clip, const Canvas& into) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(item.texture, &format, &access, &w, &h) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || !Canvas::keepsArgbColours(format))
        return false;
    SDL_Rect area, within;
    const SDL_Rect whole = into.bounds();
    if (!SDL_IntersectRect(&item.bounds, &clip, &within) ||
        !SDL_IntersectRect(&within, &whole, &area))
        return true;  // nothing of it in the clip
    SDL_ScaleMode mode = SDL_ScaleModeNearest;
    SDL_GetTextureScaleMode(item.texture, &mode);
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(item.texture, nullptr, &pixels, &pitch) != 0) return false;
    const Pixels src{static_cast<const uint32_t*>(pixels), pitch / 4, w, h,
                     format != SDL_PIXELFORMAT_ARGB8888};
    const uint32_t opaqueBits = src.opaque ? 0xFF000000u : 0u;
    const SDL_FRect& d = item.dst;
    const bool asItIs = item.angle == 0.f && !item.mirrored && item.alpha == 255 &&
                        item.color == Color3B{} && d.w == float(w) && d.h == float(h) &&
                        d.x == std::floor(d.x) && d.y == std::floor(d.y);
    if (asItIs) {
        // At its own size, unmodulated: its rows blended as they are.
        SDL_Rect picture{int(d.x), int(d.y), w, h}, part;
        if (SDL_IntersectRect(&picture, &area, &part)) {
            for (int y = part.y; y < part.y + part.h; ++y) {
                into.blend(part.x, y,
                           src.data + ptrdiff_t(y - picture.y) * src.pitch + (part.x - picture.x),
                           part.w, opaqueBits);
            }
        }
        SDL_UnlockTexture(item.texture);
        return true;
    }
    const Placement placement{item.dst,   item.angle, item.mirrored,
                              item.color, item.alpha, mode != SDL_ScaleModeNearest};
    scratch_.resize(size_t(std::max(kScratchPixels, area.w)));
    const int bandHeight = std::max(kScratchPixels / area.w, 1);
    for (int top = area.y; top < area.y + area.h; top += bandHeight) {
        const SDL_Rect band{area.x, top, area.w, std::min(bandHeight, area.y + area.h - top)};
        uint32_t* out = scratch_.data();
        const SDL_Rect reached = raster(src, placement, band, out, band.w);
        // What lies beyond the picture is clear: only the part it reaches is blended.
        for (int y = reached.y; y < reached.y + reached.h; ++y) {
            into.blend(reached.x, y, out + ptrdiff_t(y - band.y) * band.w + (reached.x - band.x),
                       reached.w, 0);
        }
    }
    SDL_UnlockTexture(item.texture);
    return true;
}

}  // namespace engine
