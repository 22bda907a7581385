// Decodes picture files on worker threads into surfaces ready to become textures.
#include "engine/backend/PictureDecoder.h"

#include <SDL.h>

#include <algorithm>

#include "engine/backend/PngFile.h"

namespace engine {
namespace {

// A new ARGB8888 surface (the renderers' own order: making the texture is then one copy) of w x h,
// each pixel taken from the source pixel SDL's own scaled copies take (16.16 fixed-point steps,
// starting half a step in). `src` is RGBA32: R, G, B, A in memory.
SDL_Surface* resample(SDL_Surface* src, int w, int h) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const Uint64 stepX = (Uint64(src->w) << 16) / Uint64(w),
                 stepY = (Uint64(src->h) << 16) / Uint64(h);
    Uint64 posY = stepY / 2;
    for (int y = 0; y < h; ++y, posY += stepY) {
        const Uint8* row = static_cast<const Uint8*>(src->pixels) + (posY >> 16) * src->pitch;
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
        Uint64 posX = stepX / 2;
        for (int x = 0; x < w; ++x, posX += stepX) {
            const Uint8* p = row + (posX >> 16) * 4;
            to[x] =
                (Uint32(p[3]) << 24) | (Uint32(p[0]) << 16) | (Uint32(p[1]) << 8) | Uint32(p[2]);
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

bool PictureDecoder::known(const std::string& path, float scale) const {
    auto same = [&](const auto& j) { return j.path == path && j.scale == scale; };
    return std::any_of(queue_.begin(), queue_.end(), same) ||
           std::any_of(running_.begin(), running_.end(), same) ||
           std::any_of(finished_.begin(), finished_.end(), same);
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
    auto same = [&](const Job& j) { return j.path == path && j.scale == scale; };
    return std::any_of(queue_.begin(), queue_.end(), same) ||
           std::any_of(running_.begin(), running_.end(), same);
}

std::vector<PictureDecoder::Finished> PictureDecoder::takeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Finished> out;
    out.swap(finished_);
    return out;
}

void PictureDecoder::wait(const std::string& path, float scale) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto same = [&](const Job& j) { return j.path == path && j.scale == scale; };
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
        running_.erase(std::find_if(running_.begin(), running_.end(), [&](const Job& j) {
            return j.path == job.path && j.scale == job.scale;
        }));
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
