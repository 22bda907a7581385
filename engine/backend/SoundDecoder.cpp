// Decodes sound files into 16-bit samples: MP3 through libmpg123, WAV through SDL.
#include "engine/backend/SoundDecoder.h"

#include <SDL.h>
#include <mpg123.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>

namespace engine {
namespace {

bool startsWithRiff(const std::string& path) {
    char head[4] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(head, 4) && std::memcmp(head, "RIFF", 4) == 0;
}

struct Mpg123Deleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

}  // namespace

std::optional<Pcm> SoundDecoder::decode(const std::string& path, std::string& error) {
    if (!std::ifstream(path).good()) {
        error = "cannot open \"" + path + "\"";
        return std::nullopt;
    }
    return startsWithRiff(path) ? decodeWav(path, error) : decodeMp3(path, error);
}

std::optional<Pcm> SoundDecoder::decodeWav(const std::string& path, std::string& error) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
        error = "not a readable WAV file \"" + path + "\": " + SDL_GetError();
        return std::nullopt;
    }
    Pcm pcm;
    pcm.rate = spec.freq;
    pcm.channels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, pcm.channels,
                          spec.freq) < 0) {
        error = "unsupported WAV format in \"" + path + "\": " + SDL_GetError();
        SDL_FreeWAV(data);
        return std::nullopt;
    }
    std::vector<Uint8> buffer(size_t(length) * (cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(buffer.data(), data, length);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        error = "cannot convert \"" + path + "\": " + SDL_GetError();
        return std::nullopt;
    }
    const size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
    pcm.samples.resize(bytes / sizeof(int16_t));
    std::memcpy(pcm.samples.data(), buffer.data(), pcm.samples.size() * sizeof(int16_t));
    return pcm;
}

std::optional<Pcm> SoundDecoder::decodeMp3(const std::string& path, std::string& error) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Deleter> h(mpg123_new(nullptr, &err));
    if (!h) {
        error = std::string("mpg123: ") + mpg123_plain_strerror(err);
        return std::nullopt;
    }
    // Gapless drops the encoder's leading silence; only 16-bit output, mono or stereo.
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_format_none(h.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h.get(), path.c_str()) != MPG123_OK) {
        error = "cannot open \"" + path + "\": " + mpg123_strerror(h.get());
        return std::nullopt;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK) {
        error = "not an MPEG audio file \"" + path + "\"";
        return std::nullopt;
    }
    Pcm pcm;
    pcm.rate = static_cast<int>(rate);
    pcm.channels = channels;
    unsigned char chunk[16384];
    size_t got = 0;
    for (;;) {
        err = mpg123_read(h.get(), chunk, sizeof chunk, &got);
        const size_t old = pcm.samples.size();
        pcm.samples.resize(old + got / sizeof(int16_t));
        std::memcpy(pcm.samples.data() + old, chunk, (got / sizeof(int16_t)) * sizeof(int16_t));
        if (err == MPG123_DONE) break;
        if (err != MPG123_OK && err != MPG123_NEW_FORMAT) {
            error = "cannot decode \"" + path + "\": " + mpg123_strerror(h.get());
            return std::nullopt;
        }
    }
    if (pcm.samples.empty()) {
        error = "no sound in \"" + path + "\"";
        return std::nullopt;
    }
    return pcm;
}

}  // namespace engine
