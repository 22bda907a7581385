// Decodes sound files into 16-bit samples, whole or a piece at a time: MP3 through libmpg123, WAV
// through SDL.
#include "engine/backend/SoundDecoder.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>

namespace engine {
namespace {

// Turns a sound file into interleaved 16-bit samples behind one interface, whichever format it
// holds. Opening looks at the first four bytes: a RIFF file is converted in full into memory,
// anything else gets an mpg123 handle that decodes as it is read. From then on a null handle is
// what marks a WAV, and reading, rewinding and destruction all branch on it. Decoding a whole file
// is the same open followed by reads until one returns 0.
bool startsWithRiff(const std::string& path) {
    char head[4] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(head, 4) && std::memcmp(head, "RIFF", 4) == 0;
}

}  // namespace

std::optional<Pcm> SoundDecoder::decode(const std::string& path, std::string& error) {
    std::unique_ptr<SoundDecoder> d = open(path, error);
    if (!d) return std::nullopt;
    Pcm pcm;
    pcm.rate = d->rate_;
    pcm.channels = d->channels_;
    constexpr long kPiece = 8192;
    for (;;) {
        const size_t old = pcm.samples.size();
        // Grown by a full piece, then cut to what arrived: in stereo 16384 samples are added, and
        // if 5000 frames come back 10000 of them stay.
        pcm.samples.resize(old + size_t(kPiece * d->channels_));
        const long got = d->read(pcm.samples.data() + old, kPiece, error);
        if (got < 0) {
            error = "\"" + path + "\": " + error;
            return std::nullopt;
        }
        pcm.samples.resize(old + size_t(got * d->channels_));
        if (got == 0) break;
    }
    if (pcm.samples.empty()) {
        error = "no sound in \"" + path + "\"";
        return std::nullopt;
    }
    return pcm;
}

std::unique_ptr<SoundDecoder> SoundDecoder::open(const std::string& path, std::string& error) {
    // Tested first because a missing file also fails the RIFF test and would go on to mpg123 as if
    // it were MPEG audio.
    if (!std::ifstream(path).good()) {
        error = "cannot open \"" + path + "\"";
        return nullptr;
    }
    std::unique_ptr<SoundDecoder> d(new SoundDecoder);
    const bool opened = startsWithRiff(path) ? d->openWav(path, error) : d->openMp3(path, error);
    return opened ? std::move(d) : nullptr;
}

// Also runs when openMp3 fails after making the handle, since open then drops the half-built
// decoder; this is why the failure paths there free nothing.
SoundDecoder::~SoundDecoder() {
    if (!mpg_) return;
    mpg123_close(mpg_);
    mpg123_delete(mpg_);
}

bool SoundDecoder::openWav(const std::string& path, std::string& error) {
    SDL_AudioSpec spec;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
        error = "not a readable WAV file \"" + path + "\": " + SDL_GetError();
        return false;
    }
    // The rate is passed unchanged to both sides of the conversion, so only sample format and
    // channel count change; more than two channels are mixed down to stereo.
    rate_ = spec.freq;
    channels_ = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                          Uint8(channels_), spec.freq) < 0) {
        error = "unsupported WAV format in \"" + path + "\": " + SDL_GetError();
        SDL_FreeWAV(data);
        return false;
    }
    // SDL converts in place, so the buffer must have room for the largest intermediate result,
    // len_mult times the input; going from 8 to 16 bits alone doubles it.
    std::vector<Uint8> buffer(size_t(length) * size_t(cvt.len_mult > 0 ? cvt.len_mult : 1));
    std::memcpy(buffer.data(), data, length);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        error = "cannot convert \"" + path + "\": " + SDL_GetError();
        return false;
    }
    // The converted length, not the buffer's size, which may be larger and would add stray samples
    // at the end.
    const size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
    wav_.resize(bytes / sizeof(int16_t));
    std::memcpy(wav_.data(), buffer.data(), wav_.size() * sizeof(int16_t));
    return true;
}

bool SoundDecoder::openMp3(const std::string& path, std::string& error) {
    static std::once_flag initialised;
    // The library is set up once per process, before the first handle, even if several threads
    // open files together.
    std::call_once(initialised, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg_ = mpg123_new(nullptr, &err);
    if (!mpg_) {
        error = std::string("mpg123: ") + mpg123_plain_strerror(err);
        return false;
    }
    // Gapless drops the encoder's leading silence; only 16-bit output, mono or stereo.
    mpg123_param(mpg_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // Clears the accepted formats so that the loop below allows 16-bit alone, at each rate the
    // library supports; read counts on two bytes a sample.
    mpg123_format_none(mpg_);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mpg_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mpg_, path.c_str()) != MPG123_OK) {
        error = "cannot open \"" + path + "\": " + mpg123_strerror(mpg_);
        return false;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    // Makes mpg123 find the first frame, so rate and channels are known before any read, and a
    // file without MPEG audio fails here.
    if (mpg123_getformat(mpg_, &rate, &channels, &encoding) != MPG123_OK) {
        error = "not an MPEG audio file \"" + path + "\"";
        return false;
    }
    rate_ = static_cast<int>(rate);
    channels_ = channels;
    return true;
}

long SoundDecoder::read(int16_t* out, long frames, std::string& error) {
    if (!mpg_) {
        // wavAt_ counts samples, not frames: with 10 stereo samples and wavAt_ at 6, two frames
        // are left, and the read after them returns 0.
        const size_t left = (wav_.size() - wavAt_) / size_t(channels_);
        const size_t n = std::min(left, size_t(std::max(frames, 0L)));
        std::memcpy(out, wav_.data() + wavAt_, n * size_t(channels_) * sizeof(int16_t));
        wavAt_ += n * size_t(channels_);
        return static_cast<long>(n);
    }
    const size_t want = size_t(std::max(frames, 0L)) * size_t(channels_) * sizeof(int16_t);
    size_t done = 0;
    while (done < want) {
        size_t got = 0;
        const int err =
            mpg123_read(mpg_, reinterpret_cast<unsigned char*>(out) + done, want - done, &got);
        // Counted before the status is looked at, since the call that reports the end may still
        // deliver bytes.
        done += got;
        if (err == MPG123_DONE) break;
        // A new format is a notice rather than a failure, so the loop goes on. A real error gives
        // -1 even if part of the piece was already decoded.
        if (err != MPG123_OK && err != MPG123_NEW_FORMAT) {
            error = std::string("cannot decode: ") + mpg123_strerror(mpg_);
            return -1;
        }
    }
    // Bytes back to frames: in stereo a frame is 4 bytes, so 4096 bytes are 1024 frames.
    return static_cast<long>(done / (size_t(channels_) * sizeof(int16_t)));
}

bool SoundDecoder::rewind() {
    wavAt_ = 0;
    return !mpg_ || mpg123_seek(mpg_, 0, SEEK_SET) >= 0;
}

}  // namespace engine
