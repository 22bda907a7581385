// Decodes sound files into 16-bit samples: MP3 through libmpg123, WAV through SDL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

private:
    static std::optional<Pcm> decodeWav(const std::string& path, std::string& error);
    static std::optional<Pcm> decodeMp3(const std::string& path, std::string& error);
};

}  // namespace engine
