// Real sound output through OpenAL Soft's loopback device: pitch, pan, gain and volumes, music,
// the voice pool, decoding, and silent play without a sound device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>

#include "backend_helpers.h"
#include "engine/backend/OpenAlAudio.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace engine;
using namespace backend_test;

namespace {

constexpr int kRate = 44100;

struct Channel {
    std::vector<int16_t> samples;
    // Frequency from the upward zero crossings; a crossing counts only after the wave has been
    // clearly negative, so noise around zero adds none.
    double frequency() const {
        constexpr int kHysteresis = 500;
        int crossings = 0, first = -1, last = -1;
        bool armed = false;
        for (size_t i = 1; i < samples.size(); ++i) {
            if (samples[i] < -kHysteresis) armed = true;
            if (armed && samples[i - 1] < 0 && samples[i] >= 0) {
                if (first < 0) first = int(i);
                last = int(i);
                ++crossings;
                armed = false;
            }
        }
        return crossings < 2 ? 0.0 : (crossings - 1) * double(kRate) / (last - first);
    }
    double rms() const {
        double sum = 0;
        for (int16_t s : samples) sum += double(s) * s;
        return samples.empty() ? 0.0 : std::sqrt(sum / samples.size());
    }
};

struct Stereo {
    Channel left, right;
};

Stereo split(const std::vector<int16_t>& interleaved) {
    Stereo s;
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        s.left.samples.push_back(interleaved[i]);
        s.right.samples.push_back(interleaved[i + 1]);
    }
    return s;
}

class OpenAlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::shared().setSearchPaths({dir.path()});
        writeSineWav(dir.file("sine440.wav"), 440.0, 2.0);
        writeSineWav(dir.file("short.wav"), 440.0, 0.2);
        audio = OpenAlAudio::loopback(kRate);
        ASSERT_TRUE(audio->live());
    }
    // Mixes `seconds` of output, after dropping a lead-in in which gain changes settle (the mixer
    // ramps gains and dithers, so silence is a few units of noise, not zero).
    Stereo listen(double seconds) {
        audio->render(4096);
        return split(audio->render(int(seconds * kRate)));
    }
    TempDir dir;
    std::unique_ptr<OpenAlAudio> audio;
};

TEST_F(OpenAlAudioTest, EffectSoundsAtTheFrequencyItsPitchAsksFor) {
    for (float pitch : {0.9f, 1.0f, 1.5f, 3.75f}) {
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
    const double full = listen(0.1).left.rms();
    ASSERT_GT(full, 1000.0);
    audio->stopAllEffects();
    audio->playEffect("sine440.wav", true, 1.f, 0.f, 0.5f);
    EXPECT_NEAR(listen(0.1).left.rms() / full, 0.5, 0.03);

    audio->setEffectsVolume(0.5f);  // the playing sound follows at once
    EXPECT_NEAR(listen(0.1).left.rms() / full, 0.25, 0.03);
    audio->setEffectsVolume(0.f);
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.f);

    audio->setEffectsVolume(1.f);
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
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->setMusicVolume(1.f);
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_LT(listen(0.1).left.rms(), 3.0);

    audio->playMusic("short.wav", false);
    listen(0.3);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
}

TEST_F(OpenAlAudioTest, ManyEffectsAtOnceReuseTheOldestVoice) {
    std::set<unsigned> ids;
    for (int i = 0; i < OpenAlAudio::kEffectSources + 8; ++i)
        ids.insert(audio->playEffect("sine440.wav", true, 1.f, 0.f, 0.01f));
    EXPECT_EQ(ids.size(), size_t(OpenAlAudio::kEffectSources + 8));
    EXPECT_EQ(ids.count(0u), 0u);
    EXPECT_GT(listen(0.05).left.rms(), 10.0);
}

TEST_F(OpenAlAudioTest, UnreadableFilesPlayNothingAndAreReportedOnce) {
    std::ofstream(dir.file("garbage.mp3")) << "this is not sound";
    std::ofstream(dir.file("garbage.wav")) << "RIFF but nothing else";
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    for (const char* file : {"missing.mp3", "garbage.mp3", "garbage.wav"}) {
        EXPECT_EQ(audio->playEffect(file), 0u) << file;
        EXPECT_EQ(audio->playEffect(file), 0u) << file;
        audio->playMusic(file, true);
        EXPECT_FALSE(audio->isMusicPlaying()) << file;
    }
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
    const Stereo out = split(audio->render(kRate / 2));
    EXPECT_NEAR(out.left.frequency(), 440.0, 4.4);
    // Sound within the first 10 ms: the encoder's padding was dropped.
    Channel start{std::vector<int16_t>(out.left.samples.begin(), out.left.samples.begin() + kRate / 100)};
    EXPECT_GT(start.rms(), 1000.0);
}

TEST(OpenAlAudioNoDevice, PlaysSilentlyAndKeepsItsState) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    OpenAlAudio audio("no such sound device");
    setLogSink(nullptr);
    ASSERT_EQ(lines, std::vector<std::string>{"audio: no sound device, playing silently"});
    EXPECT_FALSE(audio.live());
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
    EXPECT_EQ(audio.render(16), std::vector<int16_t>(32, 0));
}

TEST(OpenAlAudioDefaultDevice, StartsWhetherOrNotTheMachineHasSound) {
    OpenAlAudio audio;
    EXPECT_NE(audio.playEffect("anything.mp3"), audio.live() ? 1u : 0u);
    audio.setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.5f);
}

}  // namespace
