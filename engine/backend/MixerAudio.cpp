// The real audio engine: our own mixer on SDL's audio device, sounds decoded on a thread of their
// own. Without a sound device it plays silently and behaves like NullAudio.
#include "engine/backend/MixerAudio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "engine/backend/MusicStream.h"
#include "engine/backend/SoundDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

// How often the background refills the music while it plays (it holds a second ahead).
constexpr auto kMusicRefill = std::chrono::milliseconds(100);
// Frames the device asks for at a time: 23 ms at 44.1 kHz.
constexpr int kDeviceFrames = 1024;
// Frames render() mixes at a time, so the music is refilled as the device's thread would.
constexpr int kRenderStep = 4096;

float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f; }

// ALSA's own error handler; a silent one keeps the library's chatter out of the game's log.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Probing for a sound device is expected to fail on machines without one, and ALSA prints its own
// lines about it. The game reports the outcome in one line instead.
void quietenDeviceProbing() {
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
        using SetHandler = int (*)(AlsaErrorHandler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&silentAlsaError);
    }
}

}  // namespace

MixerAudio::MixerAudio(const std::string& deviceName) {
    worker_ = std::thread([this, deviceName] { run(deviceName); });
}

MixerAudio::MixerAudio(InMemory, int sampleRate) {
    inMemory_ = true;
    open_ = true;
    mixer_ = std::make_unique<Mixer>(sampleRate);
}

std::unique_ptr<MixerAudio> MixerAudio::inMemory(int sampleRate) {
    return std::unique_ptr<MixerAudio>(new MixerAudio(InMemory{}, sampleRate));
}

void MixerAudio::run(const std::string& deviceName) {
    quietenDeviceProbing();
    int rate = 0;
    const uint32_t device = openDevice(deviceName, rate);
    std::unique_lock<std::mutex> lock(mutex_);
    if (device) {
        // The callback runs only once unpaused, so the mixer is in place before it does.
        device_ = device;
        mixer_ = std::make_unique<Mixer>(rate);
        mixer_->setEffectsVolume(effectsVolume_);
        mixer_->setMusicVolume(musicVolume_);
        SDL_PauseAudioDevice(device_, 0);
    } else {
        logWarning("audio: no sound device, playing silently");
    }
    open_ = true;
    changed_.notify_all();
    while (!stopping_) {
        if (!jobs_.empty()) {
            const Job job = jobs_.front();
            jobs_.pop_front();
            load(job, lock);
            continue;
        }
        if (stream_ && stream_->playing()) {
            stream_->pump();
            changed_.wait_for(lock, kMusicRefill, [this] { return stopping_ || !jobs_.empty(); });
        } else {
            changed_.wait(lock, [this] {
                return stopping_ || !jobs_.empty() || (stream_ && stream_->playing());
            });
        }
    }
    // SDL keeps data of its own (its error text) for a thread it did not start until told.
    SDL_TLSCleanup();
}

uint32_t MixerAudio::openDevice(const std::string& deviceName, int& rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    sdlAudio_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = &MixerAudio::feed;
    want.userdata = this;
    // The device's own rate is taken as it is (the mixer resamples anyway); SDL converts the rest.
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    rate = have.freq;
    if (!device) {
        // Without a device SDL's audio would only go on looking for one (ALSA's hotplug thread
        // lists the cards every second).
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudio_ = false;
    }
    return device;
}

void MixerAudio::feed(void* self, uint8_t* stream, int bytes) {
    auto* audio = static_cast<MixerAudio*>(self);
    audio->mixer_->mix(reinterpret_cast<int16_t*>(stream), bytes / int(2 * sizeof(int16_t)));
}

MixerAudio::~MixerAudio() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (device_) SDL_CloseAudioDevice(device_);  // waits for the callback to return
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_lock<std::mutex> MixerAudio::whenOpen() const {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
    return lock;
}

bool MixerAudio::live() const {
    auto lock = whenOpen();
    return mixer_ != nullptr;
}

std::vector<int16_t> MixerAudio::render(int frames) {
    std::vector<int16_t> out(size_t(std::max(frames, 0)) * 2, 0);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!inMemory_) return out;
    for (int done = 0; done < frames; done += kRenderStep) {
        if (stream_) stream_->pump();
        mixer_->mix(out.data() + size_t(done) * 2, std::min(kRenderStep, frames - done));
    }
    return out;
}

bool MixerAudio::busyWith(const std::string& file) const {
    return loading_ == file ||
           std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.file == file; });
}

void MixerAudio::load(const Job& job, std::unique_lock<std::mutex>& lock) {
    if (!mixer_ || failed_.count(job.file) ||
        (job.music ? streamFile_ == job.file : sounds_.count(job.file) > 0))
        return;
    loading_ = job.file;
    lock.unlock();
    const std::string path = Resources::shared().fullPath(job.file);
    std::string error = "\"" + job.file + "\" not found";
    std::optional<Pcm> pcm;
    std::unique_ptr<MusicStream> stream;
    if (!path.empty()) {
        if (job.music) {
            stream = MusicStream::open(path, error);
        } else {
            pcm = SoundDecoder::decode(path, error);
        }
    }
    lock.lock();
    loading_.clear();
    changed_.notify_all();
    if (!pcm && !stream) {
        logError("audio: cannot load %s", error.c_str());
        failed_.insert(job.file);
        return;
    }
    if (stream) {
        if (!stream_ || !stream_->playing()) {  // music asked for ahead waits as the idle stream
            releaseStream();
            stream_ = std::move(stream);
            streamFile_ = job.file;
        }
        return;
    }
    sounds_.emplace(job.file, std::move(*pcm));
}

void MixerAudio::releaseStream() {
    if (mixer_) mixer_->setMusic(nullptr);
    stream_.reset();
    streamFile_.clear();
}

const Pcm* MixerAudio::sound(const std::string& file, std::unique_lock<std::mutex>& lock) {
    for (;;) {
        if (auto it = sounds_.find(file); it != sounds_.end()) return &it->second;
        if (failed_.count(file)) return nullptr;
        if (!busyWith(file)) break;
        if (loading_ != file) {  // queued, not started: decode it here rather than wait
            jobs_.erase(std::find_if(jobs_.begin(), jobs_.end(),
                                     [&](const Job& j) { return j.file == file; }));
            break;
        }
        changed_.wait(lock);
    }
    load({file, false}, lock);
    auto it = sounds_.find(file);
    return it == sounds_.end() ? nullptr : &it->second;
}

void MixerAudio::preloadMusic(const std::string& file) {
    NullAudio::preloadMusic(file);
    preload({file, true});
}

void MixerAudio::preload(const Job& job) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (inMemory_) {
        load(job, lock);
        return;
    }
    jobs_.push_back(job);
    changed_.notify_all();
}

void MixerAudio::playMusic(const std::string& file, bool loop) {
    NullAudio::playMusic(file, loop);
    auto lock = whenOpen();
    if (!mixer_) return;
    while (busyWith(file)) changed_.wait(lock);  // asked for ahead and being decoded
    if (stream_ && streamFile_ != file) releaseStream();
    if (!stream_) load({file, true}, lock);
    if (!stream_ || streamFile_ != file) return;
    mixer_->setMusic(nullptr);  // the mixer lets go of the stream while it starts over
    stream_->play(loop);
    mixer_->setMusic(stream_.get());
    changed_.notify_all();
}

void MixerAudio::stopMusic(bool release) {
    NullAudio::stopMusic(release);
    auto lock = whenOpen();
    if (!mixer_ || !stream_) return;
    if (release) {
        releaseStream();
        return;
    }
    mixer_->setMusic(nullptr);
    stream_->stop();
}

void MixerAudio::setMusicVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    NullAudio::setMusicVolume(clampVolume(v));
    if (mixer_) mixer_->setMusicVolume(musicVolume_);
}

bool MixerAudio::isMusicPlaying() const {
    auto lock = whenOpen();
    if (!mixer_) return NullAudio::isMusicPlaying();
    return stream_ && stream_->playing();
}

void MixerAudio::preloadEffect(const std::string& file) { preload({file, false}); }

unsigned MixerAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                float gain) {
    auto lock = whenOpen();
    if (!mixer_) return NullAudio::playEffect(file, loop, pitch, pan, gain);
    const Pcm* s = sound(file, lock);
    if (!s) return 0;
    if (!(pitch > 0.f) || !std::isfinite(pitch)) pitch = 1.f;
    pan = std::isfinite(pan) ? std::clamp(pan, -1.f, 1.f) : 0.f;
    gain = std::isfinite(gain) ? std::max(gain, 0.f) : 1.f;
    return mixer_->play(s, loop, pitch, pan, gain);
}

void MixerAudio::stopAllEffects() {
    auto lock = whenOpen();
    if (mixer_) mixer_->stopEffects();
}

void MixerAudio::setEffectsVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    NullAudio::setEffectsVolume(clampVolume(v));
    if (mixer_) mixer_->setEffectsVolume(effectsVolume_);
}

}  // namespace engine
