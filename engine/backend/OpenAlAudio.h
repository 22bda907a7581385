// The real audio engine: OpenAL Soft plays music and pitched, panned sound effects decoded once
// per file; without a sound device it plays silently and behaves like NullAudio.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Audio.h"

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace engine {

class OpenAlAudio : public NullAudio {
public:
    static constexpr int kEffectSources = 32;

    // Opens a sound output device (the system's default when the name is empty). Without one it
    // writes the log line "audio: no sound device, playing silently" and plays nothing.
    explicit OpenAlAudio(const std::string& deviceName = "");
    // Mixes into memory instead of a device (OpenAL Soft's loopback), stereo 16-bit at
    // `sampleRate`; read it with render(). Silent, with a log line, when the library lacks it.
    static std::unique_ptr<OpenAlAudio> loopback(int sampleRate = 44100);
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // True when sounds really play (a device or loopback is open).
    bool live() const { return context_ != nullptr; }
    // Loopback only: mixes the next `frames` sample frames, interleaved left, right.
    std::vector<int16_t> render(int frames);

    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic(bool release = false) override;
    void setMusicVolume(float v) override;
    bool isMusicPlaying() const override;

    void preloadEffect(const std::string& file) override;
    // Pitch must be above 0 (else 1 is used), pan is limited to -1..1 (left..right, mono files
    // only), gain to 0 and above; the effects volume multiplies the gain.
    unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f,
                        float pan = 0.f, float gain = 1.f) override;
    void stopAllEffects() override;
    void setEffectsVolume(float v) override;

private:
    struct Loopback {};
    OpenAlAudio(Loopback, int sampleRate);
    struct Sound {
        unsigned buffer = 0;
        int channels = 0;
    };
    struct Voice {
        unsigned source = 0;
        unsigned id = 0;    // the playEffect id, 0 when never used
        float gain = 1.f;   // the effect's own gain, before the effects volume
    };
    void startContext(ALCdevice* device, const int* attributes);
    void makeSources();
    void makeCurrent() const;
    // The decoded sound of a file, loaded on first use; null (logged once) when it cannot be.
    const Sound* sound(const std::string& file);
    Voice& freeVoice();
    void releaseSound(const std::string& file);

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    std::map<std::string, Sound> sounds_;
    std::set<std::string> failed_;
    std::vector<Voice> voices_;
    unsigned musicSource_ = 0;
    unsigned nextId_ = 0;
};

}  // namespace engine
