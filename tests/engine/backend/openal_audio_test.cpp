// Real sound output through OpenAL Soft's loopback device: pitch, pan, gain and volumes, music,
// the voice pool, decoding, and silent play without a sound device.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include "backend_helpers.h"
#include "engine/backend/OpenAlAudio.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace engine;
using namespace backend_test;

namespace {

// The loopback mixer and the arithmetic below share this rate, so a number of frames divided by it
// gives seconds: 4410 frames are 0.1 s.
constexpr int kRate = 44100;

struct Channel {
    std::vector<int16_t> samples;
    // Frequency from the upward zero crossings; a crossing counts only after the wave has been
    // clearly negative, so noise around zero adds none.
    double frequency() const {
        // A wave whose samples never fall below -500 never arms the counter, so near-silence
        // measures as 0 Hz and not as some random high pitch.
        constexpr int kHysteresis = 500;
        int crossings = 0, first = -1, last = -1;
        bool armed = false;
        for (size_t i = 1; i < samples.size(); ++i) {
            if (samples[i] < -kHysteresis) armed = true;
            if (armed && samples[i - 1] < 0 && samples[i] >= 0) {
                // The first and last crossings mark out whole periods, so it does not matter where
                // in a period the recording starts or stops.
                if (first < 0) first = int(i);
                last = int(i);
                ++crossings;
                armed = false;
            }
        }
        // n crossings enclose n - 1 periods. 440 Hz at 44100 has a period of about 100.2 samples,
        // so 176 crossings lie about 17540 samples apart: 175 * 44100 / 17540 = 440. Fewer than
        // two crossings give 0, which also avoids dividing by last - first when that is zero.
        return crossings < 2 ? 0.0 : (crossings - 1) * double(kRate) / (last - first);
    }
    double rms() const {
        // Summed as double: one squared sample can reach 2^30, so an int sum could overflow after
        // two of them.
        double sum = 0;
        for (int16_t s : samples) sum += double(s) * s;
        return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
    }
};

struct Stereo {
    Channel left, right;
};

// Each frame is a left sample followed by a right one. The i + 1 bound handles empty input and
// drops an unpaired last sample.
Stereo split(const std::vector<int16_t>& interleaved) {
    Stereo s;
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        s.left.samples.push_back(interleaved[i]);
        s.right.samples.push_back(interleaved[i + 1]);
    }
    return s;
}

// Each test gets its own directory and its own loopback device. Here sound moves on only as
// render() is called, so the tests decide exactly how much time passes and need no waiting.
class OpenAlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The search paths belong to the shared Resources, so every test replaces those left by
        // the one before. Bare names such as "sine440.wav" depend on this.
        Resources::shared().setSearchPaths({dir.path()});
        writeSineWav(dir.file("sine440.wav"), 440.0, 2.0);
        writeSineWav(dir.file("short.wav"), 440.0, 0.2);
        audio = OpenAlAudio::loopback(kRate);
        // A fatal failure here keeps the test body from running, so no test goes on to measure a
        // device that is not live.
        ASSERT_TRUE(audio->live());
    }
    // Mixes `seconds` of output, after dropping a lead-in in which gain changes settle (the mixer
    // ramps gains and dithers, so silence is a few units of noise, not zero).
    Stereo listen(double seconds) {
        // 4096 frames are about 93 ms, so listen(0.1) moves the sound on by about 193 ms in all.
        // Count this lead-in whenever a test depends on a sound having ended or still playing.
        audio->render(4096);
        return split(audio->render(int(seconds * kRate)));
    }
    // Declared before audio, so it is destroyed after it: the device is closed while the directory
    // object still exists.
    TempDir dir;
    std::unique_ptr<OpenAlAudio> audio;
};

TEST_F(OpenAlAudioTest, EffectSoundsAtTheFrequencyItsPitchAsksFor) {
    // The highest pitch decides how long the file must be: 2 s played at 3.75 last 0.533 s, just
    // more than the 0.493 s that listen(0.4) consumes. A higher pitch or a longer listen would run
    // into silence.
    for (float pitch : {0.9f, 1.0f, 1.5f, 3.75f}) {
        // The sound of the previous pass may not have ended yet, and two tones mixed together
        // would spoil the crossing count.
        audio->stopAllEffects();
        ASSERT_NE(audio->playEffect("sine440.wav", false, pitch, 0.f, 1.f), 0u);
        const Stereo out = listen(0.4);
        EXPECT_NEAR(out.left.frequency(), 440.0 * pitch, 440.0 * pitch * 0.01) << "pitch " << pitch;
    }
}

TEST_F(OpenAlAudioTest, HardPanLeavesTheOtherChannelSilent) {
    struct Case {
        float pan;
        bool leftSounds, rightSounds;
    } cases[] = {{-1.f, true, false}, {1.f, false, true}, {0.f, true, true}};
    for (const Case& c : cases) {
        audio->stopAllEffects();
        audio->playEffect("sine440.wav", false, 1.f, c.pan, 1.f);
        const Stereo out = listen(0.2);
        // 1000 separates sounding from silent. The silent side must then also stay under 20, so a
        // faint leak between the two limits still fails.
        EXPECT_EQ(out.left.rms() > 1000.0, c.leftSounds) << "pan " << c.pan << " left " << out.left.rms();
        EXPECT_EQ(out.right.rms() > 1000.0, c.rightSounds) << "pan " << c.pan << " right " << out.right.rms();
        if (!c.rightSounds) {
            EXPECT_LT(out.right.rms(), 20.0);
        }
        if (!c.leftSounds) {
            EXPECT_LT(out.left.rms(), 20.0);
        }
    }
}

TEST_F(OpenAlAudioTest, GainAndEffectsVolumeScaleLoudnessAndApplyToPlayingSounds) {
    audio->playEffect("sine440.wav", true, 1.f, 0.f, 1.f);
    // Later levels are compared with this one, so the test does not depend on the amplitude of the
    // wave file.
    const double full = listen(0.1).left.rms();
    ASSERT_GT(full, 1000.0);
    audio->stopAllEffects();
    audio->playEffect("sine440.wav", true, 1.f, 0.f, 0.5f);
    EXPECT_NEAR(listen(0.1).left.rms() / full, 0.5, 0.03);

    audio->setEffectsVolume(0.5f);  // the playing sound follows at once
    // The volume multiplies the sound's own gain: 0.5 * 0.5 = 0.25 of full. Had it replaced the
    // gain, the ratio would have stayed at 0.5.
    EXPECT_NEAR(listen(0.1).left.rms() / full, 0.25, 0.03);
    audio->setEffectsVolume(0.f);
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.f);

    audio->setEffectsVolume(1.f);
    // Nothing was started again, so volume 0 must have muted the looping sound without ending it.
    EXPECT_GT(listen(0.1).left.rms(), 1000.0);
    audio->stopAllEffects();
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
}

TEST_F(OpenAlAudioTest, MusicLoopsOrEndsAndFollowsItsVolume) {
    audio->playMusic("short.wav", true);
    EXPECT_GT(listen(0.5).left.rms(), 1000.0);  // a 0.2 s file still sounding after 0.5 s
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->setMusicVolume(0.f);
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
    // Muted music still counts as playing; only stopMusic() or the end of an unlooped file changes
    // that.
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->setMusicVolume(1.f);
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_LT(listen(0.1).left.rms(), 3.0);

    audio->playMusic("short.wav", false);
    // With the lead-in this mixes about 0.39 s, well past the end of the 0.2 s file.
    listen(0.3);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
}

TEST_F(OpenAlAudioTest, ManyEffectsAtOnceReuseTheOldestVoice) {
    std::set<unsigned> ids;
    // Eight more sounds than there are voices, all looped so that none frees its voice by ending:
    // the last eight have to take voices over.
    for (int i = 0; i < OpenAlAudio::kEffectSources + 8; ++i)
        ids.insert(audio->playEffect("sine440.wav", true, 1.f, 0.f, 0.01f));
    // Ids stay distinct even where a voice is reused, so the id of a replaced sound never comes to
    // mean its successor.
    EXPECT_EQ(ids.size(), size_t(OpenAlAudio::kEffectSources + 8));
    EXPECT_EQ(ids.count(0u), 0u);
    // The gain of 0.01 keeps the sum of so many equal waves small, hence a limit far below the
    // usual 1000.
    EXPECT_GT(listen(0.05).left.rms(), 10.0);
}

TEST_F(OpenAlAudioTest, UnreadableFilesPlayNothingAndAreReportedOnce) {
    std::ofstream(dir.file("garbage.mp3")) << "this is not sound";
    std::ofstream(dir.file("garbage.wav")) << "RIFF but nothing else";
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    for (const char* file : {"missing.mp3", "garbage.mp3", "garbage.wav"}) {
        // Each file is tried three times, twice as an effect and once as music, so nine failures
        // must leave only three log lines, in the order of the files.
        EXPECT_EQ(audio->playEffect(file), 0u) << file;
        EXPECT_EQ(audio->playEffect(file), 0u) << file;
        audio->playMusic(file, true);
        EXPECT_FALSE(audio->isMusicPlaying()) << file;
    }
    // The sink refers to the local lines, so it has to be removed before the test returns.
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("missing.mp3"), std::string::npos);
    EXPECT_NE(lines[1].find("garbage.mp3"), std::string::npos);
    EXPECT_NE(lines[2].find("garbage.wav"), std::string::npos);
    EXPECT_LT(listen(0.05).left.rms(), 3.0);
}

TEST_F(OpenAlAudioTest, Mp3IsDecodedWithoutTheEncodersLeadingSilence) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
    const std::string cmd = "lame --quiet -b 128 '" + dir.file("sine440.wav") + "' '" + dir.file("sine.mp3") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    audio->playEffect("sine.mp3");
    // Rendered directly, because listen() would throw away the first 93 ms, the very part examined
    // below.
    const Stereo out = split(audio->render(kRate / 2));
    EXPECT_NEAR(out.left.frequency(), 440.0, 4.4);
    // Sound within the first 10 ms: the encoder's padding was dropped.
    Channel start{std::vector<int16_t>(out.left.samples.begin(), out.left.samples.begin() + kRate / 100)};
    EXPECT_GT(start.rms(), 1000.0);
}

TEST_F(OpenAlAudioTest, MusicIsStreamedAcrossItsLoopsWithoutAGap) {
    // One second holds 440 whole periods, so the end of the wave joins its beginning without a
    // jump in phase.
    writeSineWav(dir.file("second.wav"), 440.0, 1.0);
    audio->preloadMusic("second.wav");
    audio->playMusic("second.wav", true);
    const Stereo out = split(audio->render(kRate * 7 / 2));  // three and a half passes
    EXPECT_NEAR(out.left.frequency(), 440.0, 4.4);
    // 2205 samples, or 50 ms. The 154350 frames make exactly 70 such windows, each checked alone
    // so that a gap is not averaged away by the sound around it.
    constexpr size_t kWindow = kRate / 20;
    for (size_t at = 0; at + kWindow <= out.left.samples.size(); at += kWindow) {
        Channel piece{std::vector<int16_t>(out.left.samples.begin() + long(at),
                                           out.left.samples.begin() + long(at + kWindow))};
        ASSERT_GT(piece.rms(), 1000.0) << "silent 50 ms from sample " << at;
    }
    EXPECT_TRUE(audio->isMusicPlaying());
    // Played again from the start once stopped.
    audio->stopMusic();
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
    audio->playMusic("second.wav", false);
    EXPECT_GT(listen(0.5).left.rms(), 1000.0);
    // The two listens mix about 0.59 s and 0.69 s, together more than the 1 s file, so the
    // unlooped music has ended by itself.
    listen(0.6);
    EXPECT_FALSE(audio->isMusicPlaying());
}

// OpenAL Soft's null device mixes on a thread of its own as a sound card's would; the device opens
// and the sounds decode in the background.
TEST(OpenAlAudioDevice, SoundsAskedForAheadAreDecodedInTheBackgroundAndPlay) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    TempDir dir;
    Resources::shared().setSearchPaths({dir.path()});
    writeSineWav(dir.file("beep.wav"), 440.0, 0.1);
    writeSineWav(dir.file("tune.wav"), 330.0, 0.3);
    {
        OpenAlAudio audio("No Output");
        audio.setEffectsVolume(0.5f);  // taken at once, before the device is open
        audio.preloadEffect("beep.wav");
        audio.preloadMusic("tune.wav");
        // live() waits for the device to open, so the volume and the preloads above are requested
        // without knowing whether there is one.
        if (!audio.live()) GTEST_SKIP() << "OpenAL Soft offers no null device here";
        EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.5f);
        EXPECT_NE(audio.playEffect("beep.wav"), 0u);
        EXPECT_EQ(audio.playEffect("missing.wav"), 0u);
        audio.playMusic("tune.wav", false);
        EXPECT_TRUE(audio.isMusicPlaying());
        // The background keeps the music fed until it ends (0.3 s; generous room for a slow
        // machine).
        for (int i = 0; i < 500 && audio.isMusicPlaying(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The wait gives up after 500 * 10 ms = 5 s, so music that never ends fails here and does
        // not hang the test.
        EXPECT_FALSE(audio.isMusicPlaying());
    }
    // Closing while sounds are still being decoded waits for none of them.
    OpenAlAudio busy("No Output");
    // busy is destroyed at the end of the test, before dir, with these requests possibly still
    // queued.
    for (int i = 0; i < 50; ++i) busy.preloadEffect(i % 2 ? "beep.wav" : "tune.wav");
}

TEST(OpenAlAudioNoDevice, PlaysSilentlyAndKeepsItsState) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    OpenAlAudio audio("no such sound device");
    EXPECT_FALSE(audio.live());  // the device is opened on a thread of its own: this waits for it
    // Removed only after live() has returned, since the message comes from opening the device.
    setLogSink(nullptr);
    ASSERT_EQ(lines, std::vector<std::string>{"audio: no sound device, playing silently"});
    // Without a device an effect still gets a nonzero id though no such file was written, unlike
    // on a live device, where an unreadable file gives 0.
    const unsigned first = audio.playEffect("anything.mp3", false, 2.f, -1.f, 1.f);
    EXPECT_NE(first, 0u);
    EXPECT_NE(audio.playEffect("anything.mp3"), first);
    audio.setEffectsVolume(0.f);
    audio.setMusicVolume(0.25f);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.f);
    EXPECT_FLOAT_EQ(audio.musicVolume(), 0.25f);
    audio.playMusic("music.mp3", true);
    EXPECT_TRUE(audio.isMusicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.isMusicPlaying());
    // render() counts stereo frames: 16 frames are 32 samples, all zero here.
    EXPECT_EQ(audio.render(16), std::vector<int16_t>(32, 0));
}

TEST(OpenAlAudioDefaultDevice, StartsWhetherOrNotTheMachineHasSound) {
    OpenAlAudio audio;
    // With a live device the missing file must not be given id 1, the first a played sound might
    // get; without one, the silent player must return something other than 0.
    EXPECT_NE(audio.playEffect("anything.mp3"), audio.live() ? 1u : 0u);
    audio.setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.5f);
}

}  // namespace
