// Background music played from its file a quarter of a second at a time.
#include "engine/backend/MusicStream.h"

#include <AL/al.h>

#include "engine/backend/SoundDecoder.h"
#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<MusicStream> MusicStream::open(const std::string& path, std::string& error) {
    std::unique_ptr<SoundDecoder> decoder = SoundDecoder::open(path, error);
    if (!decoder) return nullptr;
    std::unique_ptr<MusicStream> m(new MusicStream);
    m->decoder_ = std::move(decoder);
    m->path_ = path;
    m->piece_.resize(size_t(m->decoder_->rate() * kBufferSeconds) *
                     size_t(m->decoder_->channels()));
    alGetError();
    alGenBuffers(kBuffers, m->buffers_);
    if (alGetError() != AL_NO_ERROR) {
        error = "no sound buffers for \"" + path + "\"";
        return nullptr;
    }
    while (m->ready_ < kBuffers && m->fill(m->buffers_[m->ready_])) ++m->ready_;
    if (m->ready_ == 0) {
        error = "no sound in \"" + path + "\"";
        return nullptr;
    }
    return m;
}

MusicStream::~MusicStream() {
    stop();
    if (buffers_[0]) alDeleteBuffers(kBuffers, buffers_);
}

bool MusicStream::fill(unsigned buffer) {
    const int channels = decoder_->channels();
    const long frames = static_cast<long>(piece_.size()) / channels;
    long done = 0;
    bool rewound = false;  // since the last sample read
    std::string error;
    while (done < frames && !ended_) {
        const long got = decoder_->read(piece_.data() + done * channels, frames - done, error);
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
    if (done == 0) return false;
    alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, piece_.data(),
                 ALsizei(done * channels * long(sizeof(int16_t))), decoder_->rate());
    return true;
}

void MusicStream::play(unsigned source, bool loop) {
    stop();
    loop_ = loop;
    ended_ = false;
    source_ = source;
    if (ready_ == 0) {  // played before: decode from the start again
        while (ready_ < kBuffers && fill(buffers_[ready_])) ++ready_;
    }
    alSourcei(source_, AL_LOOPING, AL_FALSE);
    alSourceQueueBuffers(source_, ready_, buffers_);
    ready_ = 0;
    alSourcePlay(source_);
}

void MusicStream::stop() {
    if (source_ == 0) return;
    alSourceStop(source_);
    alSourcei(source_, AL_BUFFER, 0);  // unqueues every buffer
    source_ = 0;
    decoder_->rewind();
    ended_ = false;
}

bool MusicStream::pump() {
    if (source_ == 0) return false;
    ALint processed = 0, queued = 0, state = AL_STOPPED;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        unsigned buffer = 0;
        alSourceUnqueueBuffers(source_, 1, &buffer);
        if (!ended_ && fill(buffer)) alSourceQueueBuffers(source_, 1, &buffer);
    }
    alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (queued == 0) {
        stop();
        return false;
    }
    // A source that ran dry while the next pieces were decoded plays on from them.
    if (state == AL_STOPPED) alSourcePlay(source_);
    return true;
}

}  // namespace engine
