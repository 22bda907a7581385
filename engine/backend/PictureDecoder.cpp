// Decodes picture files on worker threads into surfaces ready to become textures.
#include "engine/backend/PictureDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

#include "engine/backend/PngFile.h"

namespace engine {
namespace {

// How much of each source pixel along one axis falls into each of `to` output pixels that
// together span `from` source pixels: output i takes `count[i]` source pixels from `first[i]`, with
// the weights `weight[i * stride ...]`.
struct Spans {
    int stride = 0;  // the most source pixels one output pixel covers
    std::vector<int> first, count;
    std::vector<float> weight;
};
Spans spans(int from, int to) {
    Spans out;
    const double step = static_cast<double>(from) / to;
    out.stride = static_cast<int>(std::ceil(step)) + 1;
    out.first.resize(size_t(to));
    out.count.resize(size_t(to));
    out.weight.assign(size_t(to) * size_t(out.stride), 0.f);
    for (int i = 0; i < to; ++i) {
        const double begin = i * step, end = (i + 1) * step;
        const int first = static_cast<int>(begin);
        int n = 0;
        for (int k = first; k < from && k < end; ++k, ++n)
            out.weight[size_t(i) * size_t(out.stride) + size_t(n)] = static_cast<float>(
                (std::min<double>(k + 1, end) - std::max<double>(k, begin)) / step);
        out.first[size_t(i)] = first;
        out.count[size_t(i)] = n;
    }
    return out;
}

// One source row averaged across into `w` premultiplied pixels (R, G, B, A as floats). The vector
// form does the scalar form's operations in the same order, so both give the same bits.
void averageAcross(const Uint8* row, const Spans& across, int w, float* to) {
    for (int x = 0; x < w; ++x) {
        const Uint8* p = row + across.first[size_t(x)] * 4;
        const float* weight = &across.weight[size_t(x) * size_t(across.stride)];
#ifdef __SSE2__
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < across.count[size_t(x)]; ++k, p += 4) {
            const __m128 colour = _mm_set_ps(1.f, p[2], p[1], p[0]);  // A's lane adds the weight
            sum = _mm_add_ps(sum, _mm_mul_ps(colour, _mm_set1_ps(p[3] * weight[k])));
        }
        _mm_storeu_ps(to + x * 4, sum);
#else
        float sum[4] = {0.f, 0.f, 0.f, 0.f};
        for (int k = 0; k < across.count[size_t(x)]; ++k, p += 4) {
            const float a = p[3] * weight[k];
            sum[0] += p[0] * a, sum[1] += p[1] * a, sum[2] += p[2] * a, sum[3] += a;
        }
        std::copy(sum, sum + 4, to + x * 4);
#endif
    }
}

// The averaged rows `rows` (n of them, with `weight`) averaged down into one ARGB8888 pixel at x,
// colour taken back out of premultiplied form.
Uint32 averageDown(const float* const* rows, const float* weight, int n, int x) {
#ifdef __SSE2__
    __m128 sum = _mm_setzero_ps();
    for (int k = 0; k < n; ++k)
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_loadu_ps(rows[k] + size_t(x) * 4),
                                         _mm_set1_ps(weight[k])));
    const float alpha = _mm_cvtss_f32(_mm_shuffle_ps(sum, sum, _MM_SHUFFLE(3, 3, 3, 3)));
    // Weights add up to one, so every value stays within 0..255 (colours within alpha).
    const float unpremultiply = alpha > 0.f ? 1.f / alpha : 0.f;
    __m128 v = _mm_mul_ps(sum, _mm_set_ps(1.f, unpremultiply, unpremultiply, unpremultiply));
    v = _mm_add_ps(_mm_min_ps(v, _mm_set1_ps(255.f)), _mm_set1_ps(0.5f));
    __m128i argb = _mm_shuffle_epi32(_mm_cvttps_epi32(v), _MM_SHUFFLE(3, 0, 1, 2));  // B G R A
    argb = _mm_packs_epi32(argb, argb);
    return static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(argb, argb)));
#else
    float sum[4] = {0.f, 0.f, 0.f, 0.f};
    for (int k = 0; k < n; ++k) {
        const float* p = rows[k] + size_t(x) * 4;
        for (int c = 0; c < 4; ++c) sum[c] += p[c] * weight[k];
    }
    const auto channel = [](float v) { return Uint32(std::min(v, 255.f) + 0.5f); };
    const float unpremultiply = sum[3] > 0.f ? 1.f / sum[3] : 0.f;
    return (channel(sum[3]) << 24) | (channel(sum[0] * unpremultiply) << 16) |
           (channel(sum[1] * unpremultiply) << 8) | channel(sum[2] * unpremultiply);
#endif
}

// A new ARGB8888 surface (the renderers' own order: making the texture is then one copy) of w x h,
// no larger than `src`, each pixel the average of the source pixels it covers, weighted by how
// much of each it covers and by their opacity, so that lines and edges stay smooth where picking
// one source pixel would break them up. `src` is RGBA32: R, G, B, A in memory. Rows are averaged
// across first, each once, into a small ring of the rows the next output row needs.
SDL_Surface* resample(SDL_Surface* src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const Spans across = spans(src->w, w), down = spans(src->h, h);
    const size_t rowFloats = size_t(w) * 4;
    const int ringRows = down.stride + 1;
    std::vector<float> ring(size_t(ringRows) * rowFloats);
    std::vector<int> held(size_t(ringRows), -1);  // the source row each ring slot holds
    const auto averaged = [&](int y) {
        float* slot = &ring[size_t(y % ringRows) * rowFloats];
        if (held[size_t(y % ringRows)] != y) {
            averageAcross(static_cast<const Uint8*>(src->pixels) + y * src->pitch, across, w, slot);
            held[size_t(y % ringRows)] = y;
        }
        return slot;
    };
    std::vector<const float*> rows(size_t(down.stride));
    for (int y = 0; y < h; ++y) {
        const int n = down.count[size_t(y)];
        for (int k = 0; k < n; ++k) rows[size_t(k)] = averaged(down.first[size_t(y)] + k);
        const float* weight = &down.weight[size_t(y) * size_t(down.stride)];
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) to[x] = averageDown(rows.data(), weight, n, x);
    }
    return out;
}

// Whether every pixel is fully opaque, and whether every one is fully transparent.
void measureAlpha(SDL_Surface* s, bool& opaque, bool& clear) {
    opaque = clear = false;
    if (!s->format->Amask) {
        opaque = s->format->BitsPerPixel > 8;  // indexed pictures may hold a colour key
        return;
    }
    if (s->format->BytesPerPixel != 4) return;
    const Uint32 mask = s->format->Amask;
    bool allSet = true, noneSet = true;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h && (allSet || noneSet); ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            const Uint32 a = row[x] & mask;
            allSet = allSet && a == mask;
            noneSet = noneSet && a == 0;
        }
    }
    SDL_UnlockSurface(s);
    opaque = allSet;
    clear = noneSet;
}

// Matches a job (or a finished result) for `path` at `scale`.
auto sameJob(const std::string& path, float scale) {
    return [&path, scale](const auto& j) { return j.path == path && j.scale == scale; };
}

}  // namespace

PictureDecoder::Result PictureDecoder::decode(const std::string& path, float scale) {
    Result r;
    r.surface = PngFile::read(path, r.error);
    if (!r.surface) return r;
    measureAlpha(r.surface, r.opaque, r.clear);
    if (!(scale > 0.f && scale < 1.f)) return r;  // as decoded
    const int w = std::max(1, static_cast<int>(static_cast<float>(r.surface->w) * scale));
    const int h = std::max(1, static_cast<int>(static_cast<float>(r.surface->h) * scale));
    SDL_Surface* scaled = resample(r.surface, w, h);
    SDL_FreeSurface(r.surface);
    r.surface = scaled;
    if (!r.surface) r.error = SDL_GetError();
    return r;
}

PictureDecoder::PictureDecoder(int threads, std::function<void()> finished)
    : onFinished_(std::move(finished)) {
    for (int i = 0; i < std::max(1, threads); ++i) workers_.emplace_back([this] { work(); });
}

PictureDecoder::~PictureDecoder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& t : workers_) t.join();
    for (auto& f : finished_) SDL_FreeSurface(f.result.surface);
}

bool PictureDecoder::queuedOrRunning(const std::string& path, float scale) const {
    const auto same = sameJob(path, scale);
    return std::any_of(queue_.begin(), queue_.end(), same) ||
           std::any_of(running_.begin(), running_.end(), same);
}

bool PictureDecoder::known(const std::string& path, float scale) const {
    return queuedOrRunning(path, scale) ||
           std::any_of(finished_.begin(), finished_.end(), sameJob(path, scale));
}

void PictureDecoder::request(const std::string& path, float scale) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || known(path, scale)) return;
        queue_.push_back({path, scale});
    }
    wake_.notify_one();
}

bool PictureDecoder::busy(const std::string& path, float scale) {
    std::lock_guard<std::mutex> lock(mutex_);
    return queuedOrRunning(path, scale);
}

std::vector<PictureDecoder::Finished> PictureDecoder::takeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Finished> out;
    out.swap(finished_);
    return out;
}

void PictureDecoder::wait(const std::string& path, float scale) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto same = sameJob(path, scale);
    auto queued = std::find_if(queue_.begin(), queue_.end(), same);
    if (queued != queue_.end()) {  // not started: decode it here rather than wait for a worker
        queue_.erase(queued);
        running_.push_back({path, scale});
        lock.unlock();
        Result r = decode(path, scale);
        lock.lock();
        running_.erase(std::find_if(running_.begin(), running_.end(), same));
        finished_.push_back({path, scale, r});
        done_.notify_all();
        return;
    }
    done_.wait(lock, [&] { return std::none_of(running_.begin(), running_.end(), same); });
}

void PictureDecoder::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = queue_.front();
        queue_.pop_front();
        running_.push_back(job);
        lock.unlock();
        Result r = decode(job.path, job.scale);
        lock.lock();
        running_.erase(
            std::find_if(running_.begin(), running_.end(), sameJob(job.path, job.scale)));
        if (stopping_) {
            SDL_FreeSurface(r.surface);
        } else {
            finished_.push_back({job.path, job.scale, r});
        }
        done_.notify_all();
        if (onFinished_ && !stopping_) {
            lock.unlock();
            onFinished_();
            lock.lock();
        }
    }
}

}  // namespace engine
