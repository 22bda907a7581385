// Decodes picture files on worker threads into surfaces ready to become textures.
#include "engine/backend/PictureDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/backend/PngFile.h"

namespace engine {
namespace {

// How much of each source pixel along one axis falls into each of `to` output pixels that
// together span `from` source pixels: for output i, the first source pixel and the weights.
struct Span {
    int first = 0;
    std::vector<float> weights;
};
std::vector<Span> spans(int from, int to) {
    std::vector<Span> out(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * step, end = (i + 1) * step;
        Span& s = out[static_cast<size_t>(i)];
        s.first = static_cast<int>(begin);
        for (int k = s.first; k < from && k < end; ++k)
            s.weights.push_back(static_cast<float>(
                (std::min<double>(k + 1, end) - std::max<double>(k, begin)) / step));
    }
    return out;
}

// A new ARGB8888 surface (the renderers' own order: making the texture is then one copy) of w x h,
// no larger than `src`, each pixel the average of the source pixels it covers, weighted by how
// much of each it covers and by their opacity, so that lines and edges stay smooth where picking
// one source pixel would break them up. `src` is RGBA32: R, G, B, A in memory.
SDL_Surface* resample(SDL_Surface* src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const std::vector<Span> across = spans(src->w, w), down = spans(src->h, h);
    // Rows averaged across first, in premultiplied colour.
    std::vector<float> rows(size_t(src->h) * w * 4);
    for (int y = 0; y < src->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(src->pixels) + y * src->pitch;
        float* to = &rows[size_t(y) * w * 4];
        for (int x = 0; x < w; ++x) {
            const Span& s = across[size_t(x)];
            float sum[4] = {0.f, 0.f, 0.f, 0.f};
            for (size_t k = 0; k < s.weights.size(); ++k) {
                const Uint8* p = row + (s.first + static_cast<int>(k)) * 4;
                const float a = p[3] * s.weights[k];
                sum[0] += p[0] * a, sum[1] += p[1] * a, sum[2] += p[2] * a, sum[3] += a;
            }
            std::copy(sum, sum + 4, to + x * 4);
        }
    }
    const auto channel = [](float v) { return Uint32(std::min(v, 255.f) + 0.5f); };
    for (int y = 0; y < h; ++y) {
        const Span& s = down[size_t(y)];
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < w; ++x) {
            float sum[4] = {0.f, 0.f, 0.f, 0.f};
            for (size_t k = 0; k < s.weights.size(); ++k) {
                const float* p = &rows[(size_t(s.first) + k) * w * 4 + size_t(x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += p[c] * s.weights[k];
            }
            // Weights add up to one, so every value stays within 0..255 (colours within alpha).
            const float unpremultiply = sum[3] > 0.f ? 1.f / sum[3] : 0.f;
            to[x] = (channel(sum[3]) << 24) | (channel(sum[0] * unpremultiply) << 16) |
                    (channel(sum[1] * unpremultiply) << 8) | channel(sum[2] * unpremultiply);
        }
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
