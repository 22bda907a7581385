// The real audio engine: OpenAL Soft plays music and pitched, panned sound effects decoded once
// per file; without a sound device it plays silently and behaves like NullAudio.
#include "engine/backend/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>

#include "engine/backend/SoundDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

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
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&silentAlsaError);
    }
}

}  // namespace

OpenAlAudio::OpenAlAudio(const std::string& deviceName) {
    quietenDeviceProbing();
    ALCdevice* device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        logWarning("audio: no sound device, playing silently");
        return;
    }
    startContext(device, nullptr);
}

OpenAlAudio::OpenAlAudio(Loopback, int sampleRate) {
    loopback_ = true;
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        logWarning("audio: no loopback device, playing silently");
        return;
    }
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) {
        logWarning("audio: no loopback device, playing silently");
        return;
    }
    const int attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                              ALC_SHORT_SOFT, ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    startContext(device, attributes);
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::loopback(int sampleRate) {
    return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(Loopback{}, sampleRate));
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
    if (!context_) return;
    makeCurrent();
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

void OpenAlAudio::makeCurrent() const {
    if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

std::vector<int16_t> OpenAlAudio::render(int frames) {
    std::vector<int16_t> out(size_t(std::max(frames, 0)) * 2, 0);
    if (!context_ || !loopback_ || frames <= 0) return out;
    makeCurrent();
    alcRenderSamplesSOFT(device_, out.data(), frames);
    return out;
}

const OpenAlAudio::Sound* OpenAlAudio::sound(const std::string& file) {
    if (auto it = sounds_.find(file); it != sounds_.end()) return &it->second;
    if (failed_.count(file)) return nullptr;
    const std::string path = Resources::shared().fullPath(file);
    std::string error = "\"" + file + "\" not found";
    std::optional<Pcm> pcm = path.empty() ? std::nullopt : SoundDecoder::decode(path, error);
    if (!pcm) {
        logError("audio: cannot load %s", error.c_str());
        failed_.insert(file);
        return nullptr;
    }
    Sound s;
    s.channels = pcm->channels;
    alGetError();
    alGenBuffers(1, &s.buffer);
    alBufferData(s.buffer, s.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
                 pcm->samples.data(), ALsizei(pcm->samples.size() * sizeof(int16_t)), pcm->rate);
    if (alGetError() != AL_NO_ERROR) {
        logError("audio: cannot load \"%s\" into a sound buffer", file.c_str());
        alDeleteBuffers(1, &s.buffer);
        failed_.insert(file);
        return nullptr;
    }
    return &sounds_.emplace(file, s).first->second;
}

void OpenAlAudio::preloadMusic(const std::string& file) {
    NullAudio::preloadMusic(file);
    if (!context_) return;
    makeCurrent();
    sound(file);
}

void OpenAlAudio::playMusic(const std::string& file, bool loop) {
    NullAudio::playMusic(file, loop);
    if (!context_) return;
    makeCurrent();
    const Sound* s = sound(file);
    alSourceStop(musicSource_);
    alSourcei(musicSource_, AL_BUFFER, 0);
    if (!s) return;
    alSourcei(musicSource_, AL_BUFFER, ALint(s->buffer));
    alSourcei(musicSource_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(musicSource_, AL_GAIN, musicVolume_);
    alSourcePlay(musicSource_);
}

void OpenAlAudio::stopMusic(bool release) {
    const std::string file = music_;
    NullAudio::stopMusic(release);
    if (!context_) return;
    makeCurrent();
    alSourceStop(musicSource_);
    alSourcei(musicSource_, AL_BUFFER, 0);
    if (release && !file.empty()) releaseSound(file);
}

// Frees a file's buffer, first taking it off every source that still holds it.
void OpenAlAudio::releaseSound(const std::string& file) {
    auto it = sounds_.find(file);
    if (it == sounds_.end()) return;
    for (Voice& v : voices_) {
        ALint buffer = 0;
        alGetSourcei(v.source, AL_BUFFER, &buffer);
        if (unsigned(buffer) != it->second.buffer) continue;
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
    }
    alDeleteBuffers(1, &it->second.buffer);
    sounds_.erase(it);
}

void OpenAlAudio::setMusicVolume(float v) {
    NullAudio::setMusicVolume(clampVolume(v));
    if (!context_) return;
    makeCurrent();
    alSourcef(musicSource_, AL_GAIN, musicVolume_);
}

bool OpenAlAudio::isMusicPlaying() const {
    if (!context_) return NullAudio::isMusicPlaying();
    makeCurrent();
    return isPlaying(musicSource_);
}

void OpenAlAudio::preloadEffect(const std::string& file) {
    if (!context_) return;
    makeCurrent();
    sound(file);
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
    if (!context_ || voices_.empty()) return NullAudio::playEffect(file, loop, pitch, pan, gain);
    makeCurrent();
    const Sound* s = sound(file);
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
    if (!context_) return;
    makeCurrent();
    for (Voice& v : voices_) alSourceStop(v.source);
}

void OpenAlAudio::setEffectsVolume(float v) {
    NullAudio::setEffectsVolume(clampVolume(v));
    if (!context_) return;
    makeCurrent();
    for (Voice& voice : voices_) alSourcef(voice.source, AL_GAIN, voice.gain * effectsVolume_);
}

}  // namespace engine
