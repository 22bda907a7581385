// Background music played from its file, decoded a quarter of a second at a time into a ring.
#include "engine/backend/MusicStream.h"

#include <algorithm>

#include "engine/backend/SoundDecoder.h"
#include "engine/core/Log.h"

namespace engine {

// Decodes ahead before returning, so a file that yields no samples fails here with `error` set
// instead of at play().
std::unique_ptr<MusicStream> MusicStream::open(const std::string& path, std::string& error) {
    std::unique_ptr<SoundDecoder> decoder = SoundDecoder::open(path, error);
    if (!decoder) return nullptr;
    std::unique_ptr<MusicStream> m(new MusicStream);
    m->decoder_ = std::move(decoder);
    m->path_ = path;
    // At least one frame, so capacity_, the divisor in fill() and frame(), cannot be 0.
    m->piece_ = std::max<size_t>(1, size_t(m->decoder_->rate() * kPieceSeconds));
    m->capacity_ = m->piece_ * kPieces;
    m->ring_.resize(m->capacity_ * size_t(m->channels()));
    m->pump();
    if (m->written_ == 0) {
        error = "no sound in \"" + path + "\"";
        return nullptr;
    }
    return m;
}

MusicStream::~MusicStream() = default;

int MusicStream::rate() const { return decoder_->rate(); }
int MusicStream::channels() const { return decoder_->channels(); }

// Decodes one contiguous run into the ring. The counters run on without wrapping; only the modulo
// maps them to slots. With capacity 1000, piece 250, written 900 and read 300, room is 400 but
// only 100 frames fit before the ring's end; the next call starts at slot 0.
bool MusicStream::fill() {
    const size_t written = written_.load(std::memory_order_relaxed);
    const size_t room = capacity_ - (written - read_.load(std::memory_order_acquire));
    const size_t at = written % capacity_;
    const long frames = long(std::min({room, piece_, capacity_ - at}));
    if (frames == 0 || ended_) return false;
    const int channels = decoder_->channels();
    int16_t* out = ring_.data() + at * size_t(channels);
    long done = 0;
    bool rewound = false;  // since the last sample read
    std::string error;
    while (done < frames && !ended_) {
        const long got = decoder_->read(out + done * channels, frames - done, error);
        if (got < 0) {
            logError("audio: cannot decode \"%s\": %s", path_.c_str(), error.c_str());
            ended_ = true;
        } else if (got == 0) {
            // A seamless loop: the piece goes on from the start (a file without samples ends).
            ended_ = !loop_ || rewound || !decoder_->rewind();
            rewound = true;
        } else {
            done += got;
            rewound = false;
        }
    }
    // Published after the samples are in place; the acquire in ready() then lets the mixer see
    // them whole.
    written_.store(written + size_t(done), std::memory_order_release);
    return done > 0;
}

bool MusicStream::pump() {
    while (fill()) {
    }
    return !ended_;
}

// Resets both counters, so the mixer must not be reading: MixerAudio calls setMusic(nullptr)
// before play() and stop().
void MusicStream::clear() {
    decoder_->rewind();
    read_ = 0;
    written_ = 0;
    ended_ = false;
}

void MusicStream::play(bool loop) {
    // The first play uses what open() already decoded.
    if (!fresh_) clear();  // played before: decode from the start again
    fresh_ = false;
    loop_ = loop;
    ended_ = false;  // a short piece decoded whole ahead goes on from its start when looping
    playing_ = true;
    pump();
}

void MusicStream::stop() {
    playing_ = false;
    clear();
    fresh_ = false;
}

// The end of decoding is not the end of sound: frames still in the ring have to be played first.
bool MusicStream::playing() const {
    return playing_ && !(ended_ && read_.load() == written_.load());
}

size_t MusicStream::ready() const {
    if (!playing_) return 0;
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
}

// Valid for k below ready(); beyond that the slot holds old or unfinished samples.
const int16_t* MusicStream::frame(size_t k) const {
    const size_t at = (read_.load(std::memory_order_relaxed) + k) % capacity_;
    return ring_.data() + at * size_t(decoder_->channels());
}

// Frees the slots for fill() to overwrite, so pointers from frame() to them must no longer be
// used.
void MusicStream::played(size_t frames) {
    read_.store(read_.load(std::memory_order_relaxed) + frames, std::memory_order_release);
}

}  // namespace engine
