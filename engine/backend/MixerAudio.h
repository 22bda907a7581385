// The real audio engine: our own mixer (Mixer) on SDL's audio device plays pitched, panned sound
// effects decoded once per file and music streamed from its file; the device opens and the sounds
// are decoded on a thread of their own, so start-up waits for none of it. Without a sound device
// it plays silently and behaves like NullAudio.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/Mixer.h"
#include "engine/core/Audio.h"

namespace engine {

class MusicStream;

class MixerAudio : public NullAudio {
public:
    static constexpr int kEffectVoices = Mixer::kVoices;
    static constexpr int kRate = 44100;

    // Opens a sound output device (the system's default when the name is empty) on its own
    // thread. Without one it writes the log line "audio: no sound device, playing silently" and
    // plays nothing.
    explicit MixerAudio(const std::string& deviceName = "");
    // Mixes into memory instead of a device, stereo 16-bit at `sampleRate`, everything on the
    // calling thread; read it with render().
    static std::unique_ptr<MixerAudio> inMemory(int sampleRate = kRate);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // True when sounds really play (a device is open, or in memory); waits for the device to open.
    bool live() const;
    // In memory only: mixes the next `frames` sample frames, interleaved left, right (the music is
    // decoded as it goes).
    std::vector<int16_t> render(int frames);

    // Music and effects asked for ahead are decoded in the background; playing one not decoded yet
    // waits for it (or decodes it then).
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
    struct InMemory {};
    MixerAudio(InMemory, int sampleRate);
    struct Job {
        std::string file;
        bool music = false;
    };
    // Opens the device, then decodes what is asked for and keeps the music fed until stopped.
    void run(const std::string& deviceName);
    // SDL's audio device, paused, and its rate; 0 when there is none.
    uint32_t openDevice(const std::string& deviceName, int& rate);
    static void feed(void* self, uint8_t* stream, int bytes);
    // The lock, once the device is open (or known to be missing).
    std::unique_lock<std::mutex> whenOpen() const;
    // Decodes the job in the background (in memory: now).
    void preload(const Job& job);
    // Decodes a job (without the lock) and keeps what it made (with the lock held by `lock`).
    void load(const Job& job, std::unique_lock<std::mutex>& lock);
    // The decoded sound of a file: waited for when in the background's hands, else decoded now;
    // null (logged once) when it cannot be.
    const Pcm* sound(const std::string& file, std::unique_lock<std::mutex>& lock);
    bool busyWith(const std::string& file) const;
    void releaseStream();

    uint32_t device_ = 0;    // SDL's audio device id, 0 when none
    bool sdlAudio_ = false;  // SDL's audio subsystem was started here
    bool inMemory_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool open_ = false;  // the device has been opened, or found missing
    bool stopping_ = false;
    std::deque<Job> jobs_;
    std::string loading_;  // the file the background decodes now
    std::map<std::string, Pcm> sounds_;
    std::set<std::string> failed_;
    std::unique_ptr<MusicStream> stream_;
    std::string streamFile_;
    std::unique_ptr<Mixer> mixer_;  // null without a sound device
    std::thread worker_;
};

}  // namespace engine
