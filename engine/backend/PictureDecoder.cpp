// Decodes picture files on worker threads into surfaces ready to become textures.
#include "engine/backend/PictureDecoder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
        const __m128i zero = _mm_setzero_si128();
        const __m128 rgb = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
        const __m128 one = _mm_set_ps(1.f, 0.f, 0.f, 0.f);  // A's lane adds the weight itself
        __m128 sum = _mm_setzero_ps();
        for (int k = 0; k < across.count[size_t(x)]; ++k, p += 4) {
            int bytes;
            std::memcpy(&bytes, p, 4);
            const __m128i wide =
                _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
            const __m128 colour = _mm_or_ps(_mm_and_ps(_mm_cvtepi32_ps(wide), rgb), one);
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
        sum = _mm_add_ps(sum,
                         _mm_mul_ps(_mm_loadu_ps(rows[k] + size_t(x) * 4), _mm_set1_ps(weight[k])));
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

// Whether every pixel given so far is fully opaque, and whether every one is fully clear: RGBA32
// rows (R, G, B, A in memory), read through the AND and OR of their pixels.
struct AlphaTally {
    bool opaque = true, clear = true;
    void add(const Uint8* rgba, int pixels) {
        Uint32 all = 0xFFFFFFFF, any = 0;
        for (int i = 0; i < pixels; ++i) {
            Uint32 pixel;
            std::memcpy(&pixel, rgba + size_t(i) * 4, 4);
            all &= pixel, any |= pixel;
        }
        Uint8 allBytes[4], anyBytes[4];  // in memory order, whatever the byte order
        std::memcpy(allBytes, &all, 4);
        std::memcpy(anyBytes, &any, 4);
        opaque = opaque && allBytes[3] == 0xFF;
        clear = clear && anyBytes[3] == 0;
    }
};

// Takes a picture's rows as they are decoded and reduces them to an ARGB8888 surface (the
// renderers' own order: making the texture is then one copy) `scale` times its size, each pixel
// the average of the source pixels it covers, weighted by how much of each it covers and by their
// opacity, so that lines and edges stay smooth where picking one source pixel would break them
// up. Each source row is averaged across once, into a small ring of the rows the next output rows
// need, and an output row is made as soon as its last source row is in: the picture itself is
// never held whole. Notes whether every source pixel is opaque, and whether every one is clear.
class Reduction : public PngRows {
public:
    explicit Reduction(float scale) : scale_(scale) {}
    ~Reduction() override { SDL_FreeSurface(out_); }
    Reduction(const Reduction&) = delete;
    Reduction& operator=(const Reduction&) = delete;

    bool begin(int width, int height) override {
        w_ = std::max(1, static_cast<int>(static_cast<float>(width) * scale_));
        h_ = std::max(1, static_cast<int>(static_cast<float>(height) * scale_));
        out_ = SDL_CreateRGBSurfaceWithFormat(0, w_, h_, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!out_) return false;
        across_ = spans(width, w_);
        down_ = spans(height, h_);
        raw_.resize(size_t(width) * 4);
        ringRows_ = down_.stride + 1;
        ring_.resize(size_t(ringRows_) * size_t(w_) * 4);
        rows_.resize(size_t(down_.stride));
        return true;
    }
    unsigned char* rowBuffer(int) override { return raw_.data(); }
    void rowDone(int y) override {
        alpha_.add(raw_.data(), int(raw_.size() / 4));
        averageAcross(raw_.data(), across_, w_, slot(y));
        while (next_ < h_ && down_.first[size_t(next_)] + down_.count[size_t(next_)] - 1 <= y)
            averageRowDown(next_++);
    }

    const AlphaTally& alpha() const { return alpha_; }
    SDL_Surface* take() {
        SDL_Surface* s = out_;
        out_ = nullptr;
        return s;
    }

private:
    float* slot(int sourceRow) { return &ring_[size_t(sourceRow % ringRows_) * size_t(w_) * 4]; }
    void averageRowDown(int y) {
        const int n = down_.count[size_t(y)];
        for (int k = 0; k < n; ++k) rows_[size_t(k)] = slot(down_.first[size_t(y)] + k);
        const float* weight = &down_.weight[size_t(y) * size_t(down_.stride)];
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out_->pixels) + y * out_->pitch);
        for (int x = 0; x < w_; ++x) to[x] = averageDown(rows_.data(), weight, n, x);
    }

    const float scale_;
    int w_ = 0, h_ = 0;
    SDL_Surface* out_ = nullptr;
    Spans across_, down_;
    std::vector<Uint8> raw_;  // the row being decoded
    int ringRows_ = 0;
    std::vector<float> ring_;  // source rows averaged across, row r in slot r % ringRows_
    std::vector<const float*> rows_;
    int next_ = 0;  // the next output row to make
    AlphaTally alpha_;
};

// Matches a job (or a finished result) for `path` at `scale`.
auto sameJob(const std::string& path, float scale) {
    return [&path, scale](const auto& j) { return j.path == path && j.scale == scale; };
}

}  // namespace

PictureDecoder::Result PictureDecoder::decode(const std::string& path, float scale) {
    Result r;
    AlphaTally alpha;
    if (!(scale > 0.f && scale < 1.f)) {  // as decoded
        r.surface = PngFile::read(path, r.error);
        if (!r.surface) return r;
        for (int y = 0; y < r.surface->h; ++y)
            alpha.add(static_cast<const Uint8*>(r.surface->pixels) + y * r.surface->pitch,
                      r.surface->w);
    } else {
        Reduction reduced(scale);
        if (!PngFile::readRows(path, reduced, r.error)) return r;
        r.surface = reduced.take();
        alpha = reduced.alpha();
    }
    r.opaque = alpha.opaque;
    r.clear = alpha.clear;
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
