// Background music played from its file: a second of it is decoded ahead, a quarter of a second
// at a time, into a ring of samples that the mixer plays from, instead of the whole piece in
// memory. One thread decodes (play, stop, pump) while another plays (ready, frame, played): the
// ring is shared between the two without a lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SoundDecoder;

class MusicStream {
public:
    static constexpr int kPieces = 4;
    static constexpr double kPieceSeconds = 0.25;

    // Opens the file and decodes its first second ahead; null with `error` set when it cannot be.
    static std::unique_ptr<MusicStream> open(const std::string& path, std::string& error);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    int rate() const;
    int channels() const;

    // The decoding side. play and stop must not overlap the playing side's calls.
    // Plays from the first sample; at the end of the file it starts over when `loop` is set, else
    // it ends.
    void play(bool loop);
    // Stops and rewinds to the first sample.
    void stop();
    // Decodes into the room the playing side has made; false when nothing is left to decode.
    bool pump();
    // Between play and stop, until the last sample has been played.
    bool playing() const;

    // The playing side: the frames decoded and not played yet, the k-th of them (interleaved
    // samples), and handing back the first `frames` of them once played.
    size_t ready() const;
    const int16_t* frame(size_t k) const;
    void played(size_t frames);

private:
    MusicStream() = default;
    // Decodes the next piece into the ring; false at the end (without looping) or on an error.
    bool fill();
    void clear();

    std::unique_ptr<SoundDecoder> decoder_;
    std::string path_;
    std::vector<int16_t> ring_;
    size_t capacity_ = 0;                       // frames the ring holds
    size_t piece_ = 0;                          // frames decoded at a time
    std::atomic<size_t> written_{0}, read_{0};  // frames decoded and played since the start
    std::atomic<bool> ended_{false};            // the last sample has been decoded
    std::atomic<bool> playing_{false};
    bool loop_ = false;
    bool fresh_ = true;  // the ring holds the piece from its first sample, nothing played
};

}  // namespace engine
