// Decodes sound files into 16-bit samples, whole or a piece at a time: MP3 through libmpg123, WAV
// through SDL.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct mpg123_handle_struct mpg123_handle;

namespace engine {

struct Pcm {
    int rate = 0;
    int channels = 0;               // 1 or 2
    std::vector<int16_t> samples;   // interleaved when stereo
};

class SoundDecoder {
public:
    // The whole file as mono or stereo 16-bit samples, or nullopt with `error` set. A RIFF file is
    // read as WAV (converted to 16-bit when it is not), anything else as MPEG audio.
    static std::optional<Pcm> decode(const std::string& path, std::string& error);
    // A decoder reading the file a piece at a time, or null with `error` set.
    static std::unique_ptr<SoundDecoder> open(const std::string& path, std::string& error);
    ~SoundDecoder();
    SoundDecoder(const SoundDecoder&) = delete;
    SoundDecoder& operator=(const SoundDecoder&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // Decodes up to `frames` sample frames into `out` (interleaved); the frames read, 0 at the end,
    // -1 (with `error` set) when the file cannot be decoded further.
    long read(int16_t* out, long frames, std::string& error);
    // Back to the first sample; false when the file cannot be read again.
    bool rewind();

private:
    SoundDecoder() = default;
    bool openWav(const std::string& path, std::string& error);
    bool openMp3(const std::string& path, std::string& error);
    mpg123_handle* mpg_ = nullptr;
    std::vector<int16_t> wav_;  // a WAV file is small: read whole
    size_t wavAt_ = 0;
    int rate_ = 0;
    int channels_ = 0;
};

}  // namespace engine
