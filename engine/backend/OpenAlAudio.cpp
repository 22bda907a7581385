// The real audio engine: OpenAL Soft plays pitched, panned sound effects decoded once per file and
// music streamed from its file; the device opens and the sounds are decoded on a thread of their
// own. Without a sound device it plays silently and behaves like NullAudio.
#include "engine/backend/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "engine/backend/MusicStream.h"
#include "engine/backend/SoundDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

// How often the background refills the music while it plays (it holds a second ahead).
constexpr auto kMusicRefill = std::chrono::milliseconds(100);

float clampVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 1.f; }

bool isPlaying(unsigned source) {
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

// ALSA's own error handler; a silent one keeps the library's chatter out of the game's log.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Probing for a sound device is expected to fail on machines without one; OpenAL Soft and ALSA
// would each print their own lines about it. The game reports the outcome in one line instead.
void quietenDeviceProbing() {
    setenv("ALSOFT_LOGLEVEL", "0", 0);  // only when the user has not chosen a level
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
        using SetHandler = int (*)(AlsaErrorHandler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&silentAlsaError);
    }
}

// A context for the game's voices only: the effect sources, one music source, no effect sends
// (OpenAL Soft's defaults, 256 sources with two sends each, took 8.7 MB).
const int kContextAttributes[] = {ALC_MONO_SOURCES,
                                  OpenAlAudio::kEffectSources,
                                  ALC_STEREO_SOURCES,
                                  1,
                                  ALC_MAX_AUXILIARY_SENDS,
                                  0,
                                  0};

}  // namespace

OpenAlAudio::OpenAlAudio(const std::string& deviceName) {
    worker_ = std::thread([this, deviceName] { run(deviceName); });
}

OpenAlAudio::OpenAlAudio(Loopback, int sampleRate) {
    loopback_ = true;
    open_ = true;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        logWarning("audio: no loopback device, playing silently");
        return;
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
        logWarning("audio: no loopback device, playing silently");
        return;
    }
    // The mix's format, then the same voices as a device's context.
    std::vector<int> attributes = {ALC_FORMAT_CHANNELS_SOFT,
                                   ALC_STEREO_SOFT,
                                   ALC_FORMAT_TYPE_SOFT,
                                   ALC_SHORT_SOFT,
                                   ALC_FREQUENCY,
                                   sampleRate,
                                   ALC_HRTF_SOFT,
                                   ALC_FALSE};
    attributes.insert(attributes.end(), std::begin(kContextAttributes),
                      std::end(kContextAttributes));
    startContext(device, attributes.data());
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::loopback(int sampleRate) {
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(Loopback{}, sampleRate));
}

void OpenAlAudio::run(const std::string& deviceName) {
    quietenDeviceProbing();
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    std::unique_lock<std::mutex> lock(mutex_);
    if (device) {
        startContext(device, kContextAttributes);
        // This thread keeps to this context whatever another thread makes current.
        if (context_ && alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context")) {
            alcSetThreadContext(context_);
        }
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
}

void OpenAlAudio::startContext(ALCdevice* device, const int* attributes) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) {
        logWarning("audio: cannot start the sound device, playing silently");
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return;
    }
    device_ = device;
    context_ = context;
    // Sources sit at unit distance around the listener; distance must not change their loudness.
    alDistanceModel(AL_NONE);
    makeSources();
}

void OpenAlAudio::makeSources() {
    alGenSources(1, &musicSource_);
    alSourcei(musicSource_, AL_SOURCE_RELATIVE, AL_TRUE);
    for (int i = 0; i < kEffectSources; ++i) {
        Voice v;
        alGetError();
        alGenSources(1, &v.source);
        if (alGetError() != AL_NO_ERROR) break;
        voices_.push_back(v);
    }
}

OpenAlAudio::~OpenAlAudio() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (!context_) return;
    alcMakeContextCurrent(context_);
    stream_.reset();
    for (Voice& v : voices_) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    alSourceStop(musicSource_);
    alDeleteSources(1, &musicSource_);
    for (auto& [file, s] : sounds_) alDeleteBuffers(1, &s.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
}

std::unique_lock<std::mutex> OpenAlAudio::whenOpen() const {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
    makeCurrent();
    return lock;
}

void OpenAlAudio::makeCurrent() const {
    if (context_ && alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

bool OpenAlAudio::live() const {
    auto lock = whenOpen();
    return context_ != nullptr;
}

std::vector<int16_t> OpenAlAudio::render(int frames) {
    std::vector<int16_t> out(size_t(std::max(frames, 0)) * 2, 0);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!context_ || !loopback_ || frames <= 0) return out;
    makeCurrent();
    // In steps shorter than a music buffer, so the music is refilled as a device's would be.
    const int step = 4096;
    for (int done = 0; done < frames; done += step) {
        if (stream_) stream_->pump();
        alcRenderSamplesSOFT(device_, out.data() + size_t(done) * 2, std::min(step, frames - done));
    }
    if (stream_) stream_->pump();
    return out;
}

bool OpenAlAudio::busyWith(const std::string& file) const {
    return loading_ == file ||
           std::any_of(jobs_.begin(), jobs_.end(), [&](const Job& j) { return j.file == file; });
}

void OpenAlAudio::load(const Job& job, std::unique_lock<std::mutex>& lock) {
    if (!context_ || failed_.count(job.file) ||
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
            stream_ = std::move(stream);
            streamFile_ = job.file;
        }
        return;
    }
    Sound s;
    s.channels = pcm->channels;
    alGetError();
    alGenBuffers(1, &s.buffer);
    alBufferData(s.buffer, s.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 pcm->samples.data(), ALsizei(pcm->samples.size() * sizeof(int16_t)), pcm->rate);
    if (alGetError() != AL_NO_ERROR) {
        logError("audio: cannot load \"%s\" into a sound buffer", job.file.c_str());
        alDeleteBuffers(1, &s.buffer);
        failed_.insert(job.file);
        return;
    }
    sounds_.emplace(job.file, s);
}

const OpenAlAudio::Sound* OpenAlAudio::sound(const std::string& file,
                                             std::unique_lock<std::mutex>& lock) {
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

void OpenAlAudio::preloadMusic(const std::string& file) {
    NullAudio::preloadMusic(file);
    std::unique_lock<std::mutex> lock(mutex_);
    makeCurrent();
    if (loopback_) {
        if (context_) load({file, true}, lock);
        return;
    }
    jobs_.push_back({file, true});
    changed_.notify_all();
}

void OpenAlAudio::playMusic(const std::string& file, bool loop) {
    NullAudio::playMusic(file, loop);
    auto lock = whenOpen();
    if (!context_) return;
    while (busyWith(file)) changed_.wait(lock);  // asked for ahead and being decoded
    if (stream_ && streamFile_ != file) {
        stream_.reset();
        streamFile_.clear();
    }
    if (!stream_) load({file, true}, lock);
    if (!stream_ || streamFile_ != file) return;
    alSourcef(musicSource_, AL_GAIN, musicVolume_);
    stream_->play(musicSource_, loop);
    changed_.notify_all();
}

void OpenAlAudio::stopMusic(bool release) {
    NullAudio::stopMusic(release);
    auto lock = whenOpen();
    if (!context_ || !stream_) return;
    stream_->stop();
    if (!release) return;
    stream_.reset();
    streamFile_.clear();
}

void OpenAlAudio::setMusicVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    makeCurrent();
    NullAudio::setMusicVolume(clampVolume(v));
    if (context_) alSourcef(musicSource_, AL_GAIN, musicVolume_);
}

bool OpenAlAudio::isMusicPlaying() const {
    auto lock = whenOpen();
    if (!context_) return NullAudio::isMusicPlaying();
    return stream_ && stream_->playing();
}

void OpenAlAudio::preloadEffect(const std::string& file) {
    std::unique_lock<std::mutex> lock(mutex_);
    makeCurrent();
    if (loopback_) {
        if (context_) load({file, false}, lock);
        return;
    }
    jobs_.push_back({file, false});
    changed_.notify_all();
}

// A voice that is not playing, else the one started longest ago.
OpenAlAudio::Voice& OpenAlAudio::freeVoice() {
    Voice* oldest = &voices_.front();
    for (Voice& v : voices_) {
        if (!isPlaying(v.source)) return v;
        if (v.id < oldest->id) oldest = &v;
    }
    alSourceStop(oldest->source);
    return *oldest;
}

unsigned OpenAlAudio::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    auto lock = whenOpen();
    if (!context_ || voices_.empty()) return NullAudio::playEffect(file, loop, pitch, pan, gain);
    const Sound* s = sound(file, lock);
    if (!s) return 0;
    if (!(pitch > 0.f) || !std::isfinite(pitch)) pitch = 1.f;
    pan = std::isfinite(pan) ? std::clamp(pan, -1.f, 1.f) : 0.f;
    gain = std::isfinite(gain) ? std::max(gain, 0.f) : 1.f;

    Voice& v = freeVoice();
    v.id = ++nextId_;
    v.gain = gain;
    alSourcei(v.source, AL_BUFFER, ALint(s->buffer));
    alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(v.source, AL_PITCH, pitch);
    alSourcef(v.source, AL_GAIN, gain * effectsVolume_);
    // Panning places the source on a unit circle in front of the listener (mono sounds only).
    alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.source, AL_POSITION, pan, 0.f, -std::sqrt(1.f - pan * pan));
    alSourcePlay(v.source);
    return v.id;
}

void OpenAlAudio::stopAllEffects() {
    auto lock = whenOpen();
    if (!context_) return;
    for (Voice& v : voices_) alSourceStop(v.source);
}

void OpenAlAudio::setEffectsVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex_);
    makeCurrent();
    NullAudio::setEffectsVolume(clampVolume(v));
    if (!context_) return;
    for (Voice& voice : voices_) alSourcef(voice.source, AL_GAIN, voice.gain * effectsVolume_);
}

}  // namespace engine
