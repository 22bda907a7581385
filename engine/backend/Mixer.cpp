// Mixes the playing sounds into 16-bit stereo.
#include "engine/backend/Mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/backend/MusicStream.h"

namespace engine {
namespace {

// A mono sound in the middle is as loud over both channels as at one side over one.
constexpr float kCentre = 0.70710678f;

int16_t clip(float v) { return int16_t(std::clamp(std::lrint(v), -32768L, 32767L)); }

// A change of gain or volume is spread over 64 frames (1.5 ms) at the most, so it does not click.
constexpr float kGlide = 1.f / 64.f;

// One frame's step of `level` towards `target`.
float glide(float& level, float target) {
    if (level != target) level += std::clamp(target - level, -kGlide, kGlide);
    return level;
}

}  // namespace

Mixer::Mixer(int rate) : rate_(rate) {}

void Mixer::mix(int16_t* out, int frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    float acc[kChunk * 2];
    for (int done = 0; done < frames; done += kChunk) {
        const int n = std::min(kChunk, frames - done);
        std::fill(acc, acc + n * 2, 0.f);
        for (Voice& v : voices_) {
            if (v.sound) mixVoice(v, v.gain * effectsVolume_, acc, n);
        }
        if (music_) mixMusic(acc, n);
        int16_t* to = out + size_t(done) * 2;
        for (int i = 0; i < n * 2; ++i) to[i] = clip(acc[i]);
    }
}

void Mixer::mixVoice(Voice& v, float target, float* acc, int frames) {
    const Pcm& s = *v.sound;
    const int channels = s.channels;
    const size_t length = s.samples.size() / size_t(channels);
    const int16_t* data = s.samples.data();
    // The sample after the last is the first again when looping, else silence.
    auto sample = [&](size_t frame, int channel) -> float {
        if (frame >= length) {
            if (!v.loop) return 0.f;
            frame -= length;
        }
        return data[frame * size_t(channels) + size_t(channel)];
    };
    for (int i = 0; i < frames; ++i) {
        const size_t at = size_t(v.at);
        const float t = float(v.at - double(at));
        const float volume = glide(v.level, target);
        if (channels == 1) {
            const float a = sample(at, 0), b = sample(at + 1, 0);
            const float x = (a + (b - a) * t) * volume;
            acc[2 * i] += x * v.left;
            acc[2 * i + 1] += x * v.right;
        } else {
            for (int c = 0; c < 2; ++c) {
                const float a = sample(at, c), b = sample(at + 1, c);
                acc[2 * i + c] += (a + (b - a) * t) * volume;
            }
        }
        v.at += v.step;
        if (v.at >= double(length)) {
            if (!v.loop) {
                v.sound = nullptr;
                return;
            }
            v.at = std::fmod(v.at, double(length));
        }
    }
}

void Mixer::mixMusic(float* acc, int frames) {
    const size_t ready = music_->ready();
    const int channels = music_->channels();
    const double step = double(music_->rate()) / rate_;
    const float share = channels == 1 ? kCentre : 1.f;
    double at = musicAt_;
    for (int i = 0; i < frames; ++i) {
        const size_t k = size_t(at);
        if (k >= ready) break;  // not decoded yet, or the end: silence
        const float volume = glide(musicLevel_, musicVolume_) * share;
        const int16_t* a = music_->frame(k);
        const int16_t* b = k + 1 < ready ? music_->frame(k + 1) : a;
        const float t = float(at - double(k));
        for (int c = 0; c < 2; ++c) {
            const int from = channels == 1 ? 0 : c;
            acc[2 * i + c] += (a[from] + (b[from] - a[from]) * t) * volume;
        }
        at += step;
    }
    const size_t whole = std::min(size_t(at), ready);
    music_->played(whole);
    musicAt_ = at - double(whole);
}

unsigned Mixer::play(const Pcm* sound, bool loop, float pitch, float pan, float gain) {
    std::lock_guard<std::mutex> lock(mutex_);
    Voice* voice = &voices_[0];
    for (Voice& v : voices_) {
        if (!v.sound) {
            voice = &v;
            break;
        }
        if (v.id < voice->id) voice = &v;
    }
    Voice& v = *voice;
    v.sound = sound;
    v.id = ++nextId_;
    v.at = 0;
    v.step = double(pitch) * sound->rate / rate_;
    v.loop = loop;
    v.gain = gain;
    v.level = gain * effectsVolume_;  // a new sound starts at its level at once
    // Constant power from hard left (the right silent) to hard right.
    const float angle = (pan + 1.f) * float(M_PI) / 4.f;
    v.left = pan <= -1.f ? 1.f : pan >= 1.f ? 0.f : std::cos(angle);
    v.right = pan <= -1.f ? 0.f : pan >= 1.f ? 1.f : std::sin(angle);
    return v.id;
}

void Mixer::stopEffects() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_) v.sound = nullptr;
}

void Mixer::setEffectsVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    effectsVolume_ = v;
}

void Mixer::setMusic(MusicStream* music) {
    std::lock_guard<std::mutex> lock(mutex_);
    music_ = music;
    musicAt_ = 0;
    musicLevel_ = musicVolume_;
}

void Mixer::setMusicVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    musicVolume_ = v;
}

}  // namespace engine
