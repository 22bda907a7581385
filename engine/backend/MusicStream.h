// Background music played from its file a quarter of a second at a time: a few small OpenAL
// buffers are decoded and queued on a source as it plays them, instead of the whole piece in
// memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SoundDecoder;

class MusicStream {
public:
    static constexpr int kBuffers = 4;
    static constexpr double kBufferSeconds = 0.25;

    // Opens the file and decodes its first buffers ahead; null with `error` set when it cannot be.
    // An OpenAL context must be current.
    static std::unique_ptr<MusicStream> open(const std::string& path, std::string& error);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Queues the decoded buffers on `source` and plays it; at the end of the file it starts over
    // when `loop` is set, else it ends.
    void play(unsigned source, bool loop);
    // Takes back the source (stopped, nothing queued) and rewinds to the first sample.
    void stop();
    // Refills the buffers the source has played; false once the piece has ended (and its source has
    // played every buffer) or cannot be decoded further.
    bool pump();
    bool playing() const { return source_ != 0; }

private:
    MusicStream() = default;
    // Decodes the next piece into `buffer`; false at the end (without looping) or on an error.
    bool fill(unsigned buffer);

    std::unique_ptr<SoundDecoder> decoder_;
    std::string path_;
    unsigned buffers_[kBuffers] = {};
    int ready_ = 0;        // buffers decoded ahead and not yet queued (from the first)
    unsigned source_ = 0;  // the source it plays on; 0: stopped
    bool loop_ = false;
    bool ended_ = false;  // the last sample has been queued
    std::vector<int16_t> piece_;
};

}  // namespace engine
