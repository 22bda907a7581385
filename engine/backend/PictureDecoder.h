// Decodes picture files on worker threads into surfaces ready to become textures, at a chosen
// scale (the size they are drawn at).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_Surface;

namespace engine {

class PictureDecoder {
public:
    // A decoded picture; `surface` is null when the file cannot be decoded (`error` says why).
    struct Result {
        SDL_Surface* surface = nullptr;
        bool opaque = false;  // every pixel fully opaque: it can be copied without blending
        bool clear = false;   // every pixel fully transparent: copying it changes nothing
        std::string error;
    };

    // Decodes one file on the calling thread; below 1, `scale` shrinks it (each side to at least 1
    // pixel, rounded down as the renderer rounds the size it draws at) with the nearest-pixel
    // sampling of SDL's own scaled copies.
    static Result decode(const std::string& path, float scale);

    // Starts `threads` workers (at least 1); `finished` is called from a worker as each picture is
    // done (to wake a sleeping loop).
    explicit PictureDecoder(int threads, std::function<void()> finished = {});
    // Abandons queued work, waits for the workers and frees results nobody took.
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // Queues `path` at `scale` unless it is queued, being decoded or done already.
    void request(const std::string& path, float scale);
    // True while `path` at `scale` is queued or being decoded.
    bool busy(const std::string& path, float scale);
    // The results finished since the last call, keyed by path (and the scale they were made at);
    // the caller owns their surfaces.
    struct Finished {
        std::string path;
        float scale;
        Result result;
    };
    std::vector<Finished> takeFinished();
    // Waits until `path` at `scale` is no longer busy (decoding it here when it is still queued).
    void wait(const std::string& path, float scale);

private:
    struct Job {
        std::string path;
        float scale;
    };
    void work();
    // With the lock held: `path` at `scale` is queued or being decoded.
    bool queuedOrRunning(const std::string& path, float scale) const;
    // With the lock held: queued, being decoded, or finished and not yet taken.
    bool known(const std::string& path, float scale) const;

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> queue_;
    std::vector<Job> running_;
    std::vector<Finished> finished_;
    bool stopping_ = false;
    std::function<void()> onFinished_;
    std::vector<std::thread> workers_;
};

}  // namespace engine
