// The real audio engine: OpenAL Soft plays pitched, panned sound effects decoded once per file and
// music streamed from its file; the device opens and the sounds are decoded on a thread of their
// own, so start-up waits for none of it. Without a sound device it plays silently and behaves
// like NullAudio.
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

#include "engine/core/Audio.h"

typedef struct ALCdevice_struct ALCdevice;
typedef struct ALCcontext_struct ALCcontext;

namespace engine {

class MusicStream;

class OpenAlAudio : public NullAudio {
public:
    static constexpr int kEffectSources = 32;

    // Opens a sound output device (the system's default when the name is empty) on its own
    // thread. Without one it writes the log line "audio: no sound device, playing silently" and
    // plays nothing.
    explicit OpenAlAudio(const std::string& deviceName = "");
    // Mixes into memory instead of a device (OpenAL Soft's loopback), stereo 16-bit at
    // `sampleRate`, everything on the calling thread; read it with render(). Silent, with a log
    // line, when the library lacks it.
    static std::unique_ptr<OpenAlAudio> loopback(int sampleRate = 44100);
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    // True when sounds really play (a device or loopback is open); waits for the device to open.
    bool live() const;
    // Loopback only: mixes the next `frames` sample frames, interleaved left, right (the music is
    // refilled as it goes).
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
    struct Loopback {};
    OpenAlAudio(Loopback, int sampleRate);
    struct Sound {
        unsigned buffer = 0;
        int channels = 0;
    };
    struct Voice {
        unsigned source = 0;
        unsigned id = 0;   // the playEffect id, 0 when never used
        float gain = 1.f;  // the effect's own gain, before the effects volume
    };
    struct Job {
        std::string file;
        bool music = false;
    };
    // Opens the device, then decodes what is asked for and keeps the music fed until stopped.
    void run(const std::string& deviceName);
    void startContext(ALCdevice* device, const int* attributes);
    void makeSources();
    // The lock, once the device is open (or known to be missing), with this context current.
    std::unique_lock<std::mutex> whenOpen() const;
    void makeCurrent() const;
    // Decodes a job (without the lock) and keeps what it made (with the lock held by `lock`).
    void load(const Job& job, std::unique_lock<std::mutex>& lock);
    // The decoded sound of a file: waited for when in the background's hands, else decoded now;
    // null (logged once) when it cannot be.
    const Sound* sound(const std::string& file, std::unique_lock<std::mutex>& lock);
    bool busyWith(const std::string& file) const;
    Voice& freeVoice();

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    bool loopback_ = false;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool open_ = false;  // the device has been opened, or found missing
    bool stopping_ = false;
    std::deque<Job> jobs_;
    std::string loading_;  // the file the background decodes now
    std::map<std::string, Sound> sounds_;
    std::set<std::string> failed_;
    std::vector<Voice> voices_;
    unsigned musicSource_ = 0;
    std::unique_ptr<MusicStream> stream_;
    std::string streamFile_;
    unsigned nextId_ = 0;
    std::thread worker_;
};

}  // namespace engine
