// The audio engine the game talks to: background music and sound effects with pitch, pan, gain.
// The real implementation lives in the backend; Null and Recording implementations are here.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Audio {
public:
    virtual ~Audio() = default;
    static Audio& shared();
    static void setShared(std::shared_ptr<Audio> audio);

    virtual void preloadMusic(const std::string& file) = 0;
    virtual void playMusic(const std::string& file, bool loop) = 0;
    // Stops the music; its data stays loaded unless release is true.
    virtual void stopMusic(bool release = false) = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual float musicVolume() const = 0;
    virtual bool isMusicPlaying() const = 0;

    virtual void preloadEffect(const std::string& file) = 0;
    // Returns an id for the playing effect (0 when nothing could be played).
    virtual unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.f,
                                float pan = 0.f, float gain = 1.f) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float v) = 0;
    virtual float effectsVolume() const = 0;
};

// Plays nothing; keeps volumes.
class NullAudio : public Audio {
public:
    void preloadMusic(const std::string&) override {}
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic(bool) override { music_.clear(); }
    void setMusicVolume(float v) override { musicVolume_ = v; }
    float musicVolume() const override { return musicVolume_; }
    bool isMusicPlaying() const override { return !music_.empty(); }
    void preloadEffect(const std::string&) override {}
    unsigned playEffect(const std::string&, bool, float, float, float) override { return ++next_; }
    void stopAllEffects() override {}
    void setEffectsVolume(float v) override { effectsVolume_ = v; }
    float effectsVolume() const override { return effectsVolume_; }

protected:
    std::string music_;
    bool musicLoop_ = false;
    float musicVolume_ = 1.f, effectsVolume_ = 1.f;
    unsigned next_ = 0;
};

// Keeps every play with the virtual time at which it happened, for tests.
class RecordingAudio : public NullAudio {
public:
    struct Play {
        std::string file;
        bool loop;
        float pitch, pan, gain;
        double time;           // the director's elapsed time
        float effectsVolume;   // volume in force when played
    };
    struct Event {
        std::string what;  // "preloadMusic", "preloadEffect", "playMusic", "stopMusic", "stopAllEffects"
        std::string file;
        double time;
    };
    void preloadMusic(const std::string& file) override;
    void playMusic(const std::string& file, bool loop) override;
    void stopMusic(bool release) override;
    void preloadEffect(const std::string& file) override;
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) override;
    void stopAllEffects() override;

    const std::vector<Play>& plays() const { return plays_; }
    const std::vector<Event>& events() const { return events_; }
    const std::string& currentMusic() const { return music_; }
    void clear() { plays_.clear(); events_.clear(); }

private:
    std::vector<Play> plays_;
    std::vector<Event> events_;
};

}  // namespace engine
