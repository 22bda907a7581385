// The shared audio engine (silent until the backend installs one), and the silent and recording
// implementations used headless and in tests.
#include "engine/core/Audio.h"

#include "engine/core/Director.h"

namespace engine {

namespace {
// Holds the one audio object behind Audio::shared(), created silent on first use and exchanged by
// setShared(), where null brings the silence back. The recording kind logs calls stamped with the
// director's elapsed time and leaves the music state to the silent base.
std::shared_ptr<Audio>& sharedAudio() {
    static std::shared_ptr<Audio> audio = std::make_shared<NullAudio>();
    return audio;
}
}  // namespace

Audio& Audio::shared() { return *sharedAudio(); }

void Audio::setShared(std::shared_ptr<Audio> audio) {
    sharedAudio() = audio ? std::move(audio) : std::make_shared<NullAudio>();
}

void NullAudio::playMusic(const std::string& file, bool loop) {
    music_ = file;
    musicLoop_ = loop;
}

void RecordingAudio::preloadMusic(const std::string& file) {
    events_.push_back({"preloadMusic", file, Director::shared().elapsed()});
}

void RecordingAudio::playMusic(const std::string& file, bool loop) {
    NullAudio::playMusic(file, loop);
    events_.push_back({"playMusic", file, Director::shared().elapsed()});
}

void RecordingAudio::stopMusic(bool release) {
    // Logged before the base call, which clears music_; afterwards the event would have no file
    // name.
    events_.push_back({"stopMusic", music_, Director::shared().elapsed()});
    NullAudio::stopMusic(release);
}

void RecordingAudio::preloadEffect(const std::string& file) {
    events_.push_back({"preloadEffect", file, Director::shared().elapsed()});
}

unsigned RecordingAudio::playEffect(const std::string& file, bool loop, float pitch, float pan,
                                    float gain) {
    // The volume is stored with the play because it may change later. Ids count up from 1, as 0
    // means nothing was played.
    plays_.push_back({file, loop, pitch, pan, gain, Director::shared().elapsed(), effectsVolume_});
    return ++next_;
}

void RecordingAudio::stopAllEffects() {
    events_.push_back({"stopAllEffects", "", Director::shared().elapsed()});
}

}  // namespace engine
