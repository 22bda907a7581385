// Mixes the playing sounds into 16-bit stereo: a fixed set of effect voices, each resampled by
// linear interpolation for its pitch, panned and scaled by its gain and the effects volume, plus
// the music read from its stream. Volume changes glide over a millisecond or two. mix() is what a
// sound device's thread calls; the other calls come from the game's threads. A short lock guards
// the voices; mix() neither allocates nor decodes.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/backend/SoundDecoder.h"

namespace engine {

class MusicStream;

class Mixer {
public:
    static constexpr int kVoices = 32;

    explicit Mixer(int rate);
    int rate() const { return rate_; }

    // Writes `frames` sample frames, interleaved left, right; what is louder than 16 bits holds
    // is clipped.
    void mix(int16_t* out, int frames);

    // Starts `sound` (which must outlive its voice) on a free voice, else on the one started
    // longest ago; returns its id (never 0). Pitch above 0, pan -1..1 (mono sounds only), gain
    // 0 and above: the caller checks them.
    unsigned play(const Pcm* sound, bool loop, float pitch, float pan, float gain);
    void stopEffects();
    void setEffectsVolume(float v);

    // The music to play from (null: none); while set, only the mixer reads from it.
    void setMusic(MusicStream* music);
    void setMusicVolume(float v);

private:
    struct Voice {
        const Pcm* sound = nullptr;  // null: free
        unsigned id = 0;
        double at = 0;    // position in the sound's frames
        double step = 1;  // frames of the sound per frame of output
        bool loop = false;
        float gain = 1.f;
        float level = 1.f;              // gain times the effects volume as it glides to a new value
        float left = 1.f, right = 1.f;  // the pan's share of each channel
    };
    static constexpr int kChunk = 256;  // frames mixed at a time in a buffer on the stack
    // Adds the voice's next frames, its level gliding towards `target`.
    void mixVoice(Voice& v, float target, float* acc, int frames);
    void mixMusic(float* acc, int frames);

    const int rate_;
    std::mutex mutex_;
    Voice voices_[kVoices];
    unsigned nextId_ = 0;
    float effectsVolume_ = 1.f;
    MusicStream* music_ = nullptr;
    double musicAt_ = 0;  // the fraction of a frame of the music played
    float musicVolume_ = 1.f;
    float musicLevel_ = 1.f;  // the volume as it glides to a new value
};

}  // namespace engine
