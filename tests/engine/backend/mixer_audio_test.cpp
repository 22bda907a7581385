// Real sound output, mixed into memory and through SDL's audio drivers: pitch, pan, gain and
// volumes, clipping, music, the voice pool, decoding, and silent play without a sound device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "backend_helpers.h"
#include "engine/backend/MixerAudio.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

using namespace engine;
using namespace backend_test;

namespace {

// Plays generated sine waves and measures the samples that come out: pitch from zero crossings,
// loudness from the root mean square, silence from values at or near zero. The fixture writes its
// files to a temporary directory, makes that the resource search path and mixes in memory, where
// the sound moves on as render() is called. split() parts the interleaved output so that each side
// can be measured alone. The device tests go through SDL's drivers instead and wait in real time
// for the sound to be played.
constexpr int kRate = 44100;

struct Channel {
    std::vector<int16_t> samples;
    // Frequency from the upward zero crossings; a crossing counts only after the wave has been
    // clearly negative, so noise around zero adds none.
    double frequency(int rate = kRate) const {
        // A crossing is counted after a sample below -500 has armed the detector, and disarms it
        // again, so jitter around zero within one period adds nothing.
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
        // n crossings span n - 1 periods. With 45 crossings, the first at sample 100 and the last
        // at 4510, this gives 44 * 44100 / 4410 = 440 Hz. Fewer than two crossings span no period
        // and give 0, which also avoids dividing by zero.
        return crossings < 2 ? 0.0 : (crossings - 1) * double(rate) / (last - first);
    }
    // For a sine this is its peak divided by the square root of two, so a peak of 16384 reads
    // about 11585. No samples give 0.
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
    // Samples alternate left, right. The bound i + 1 skips an unpaired sample at the end instead
    // of reading past it.
    for (size_t i = 0; i + 1 < interleaved.size(); i += 2) {
        s.left.samples.push_back(interleaved[i]);
        s.right.samples.push_back(interleaved[i + 1]);
    }
    return s;
}

class MixerAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        Resources::shared().setSearchPaths({dir.path()});
        writeSineWav(dir.file("sine440.wav"), 440.0, 2.0);
        writeSineWav(dir.file("short.wav"), 440.0, 0.2);
        audio = MixerAudio::inMemory(kRate);
        ASSERT_TRUE(audio->live());
    }
    // Mixes `seconds` of output, after dropping a lead-in.
    Stereo listen(double seconds) {
        // The lead-in of 4096 frames, about 93 ms, keeps starts and volume glides out of the
        // measurement. It uses up that much of the sound too, which counts when a file is short.
        audio->render(4096);
        return split(audio->render(int(seconds * kRate)));
    }
    TempDir dir;
    // Declared after dir, so the mixer is destroyed before the directory its files are in.
    std::unique_ptr<MixerAudio> audio;
};

TEST_F(MixerAudioTest, EffectSoundsAtTheFrequencyItsPitchAsksFor) {
    writeSineWav(dir.file("sine440at22k.wav"), 440.0, 2.0, 22050);
    // The expected frequency is the file's times the pitch, whatever the file's own rate: 440 Hz
    // at pitch 3.75 must give 1650 Hz, within 16.5 Hz.
    struct Case {
        const char* file;
        float pitch;
    } cases[] = {{"sine440.wav", 0.9f},       {"sine440.wav", 1.0f},       {"sine440.wav", 1.5f},
                 {"sine440.wav", 3.75f},      {"sine440at22k.wav", 1.0f}, {"sine440at22k.wav", 2.0f}};
    for (const Case& c : cases) {
        audio->stopAllEffects();
        ASSERT_NE(audio->playEffect(c.file, false, c.pitch, 0.f, 1.f), 0u);
        // At pitch 3.75 the 2 s file lasts 0.53 s, and the lead-in plus 0.4 s take 0.49 s of it. A
        // longer listen would run into the silence after the end.
        const Stereo out = listen(0.4);
        EXPECT_NEAR(out.left.frequency(), 440.0 * c.pitch, 440.0 * c.pitch * 0.01)
            << c.file << " pitch " << c.pitch;
        EXPECT_GT(out.left.rms(), 5000.0) << c.file << " pitch " << c.pitch;
    }
}

TEST_F(MixerAudioTest, HardPanLeavesTheOtherChannelSilentAndTheMiddleKeepsThePower) {
    // The row with pan -1 must come before the row with pan 0, which divides by the level measured
    // there. A pan of -5 is out of range and has to behave like -1.
    struct Case {
        float pan;
        bool leftSounds, rightSounds;
    } cases[] = {{-1.f, true, false}, {1.f, false, true}, {0.f, true, true}, {-5.f, true, false}};
    double hardLeft = 0;
    for (const Case& c : cases) {
        audio->stopAllEffects();
        audio->playEffect("sine440.wav", false, 1.f, c.pan, 1.f);
        const Stereo out = listen(0.2);
        EXPECT_EQ(out.left.rms() > 1000.0, c.leftSounds) << "pan " << c.pan << " left " << out.left.rms();
        EXPECT_EQ(out.right.rms() > 1000.0, c.rightSounds) << "pan " << c.pan << " right " << out.right.rms();
        // The side panned away from must be exactly zero, not merely quiet.
        if (!c.rightSounds) {
            EXPECT_EQ(out.right.rms(), 0.0) << "pan " << c.pan;
        }
        if (!c.leftSounds) {
            EXPECT_EQ(out.left.rms(), 0.0) << "pan " << c.pan;
        }
        if (c.pan == -1.f) hardLeft = out.left.rms();
        // Equal power means each side carries the hard-panned level divided by the square root of
        // two: 11585 at one side becomes about 8192 on both, and the root of the summed squares is
        // 11585 again.
        if (c.pan == 0.f) {
            // Both channels together are as loud as one at the side.
            const double power = out.left.rms() * out.left.rms() + out.right.rms() * out.right.rms();
            EXPECT_NEAR(std::sqrt(power) / hardLeft, 1.0, 0.02);
        }
    }
}

TEST_F(MixerAudioTest, GainAndEffectsVolumeScaleLoudnessAndApplyToPlayingSounds) {
    // Looped, so the sound cannot run out while the volume is being changed; this first level is
    // the reference for the ratios below.
    audio->playEffect("sine440.wav", true, 1.f, 0.f, 1.f);
    const double full = listen(0.1).left.rms();
    ASSERT_GT(full, 1000.0);
    audio->stopAllEffects();
    audio->playEffect("sine440.wav", true, 1.f, 0.f, 0.5f);
    EXPECT_NEAR(listen(0.1).left.rms() / full, 0.5, 0.03);

    audio->setEffectsVolume(0.5f);  // the playing sound follows at once
    // Gain and volume multiply: 0.5 * 0.5 = 0.25 of the reference.
    EXPECT_NEAR(listen(0.1).left.rms() / full, 0.25, 0.03);
    audio->setEffectsVolume(0.f);
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
    EXPECT_FLOAT_EQ(audio->effectsVolume(), 0.f);

    audio->setEffectsVolume(1.f);
    // The same looped sound is heard again without a new playEffect, so volume 0 mutes a sound and
    // does not end it.
    EXPECT_GT(listen(0.1).left.rms(), 1000.0);
    audio->stopAllEffects();
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
}

TEST_F(MixerAudioTest, VolumeChangesGlideInsteadOfClicking) {
    auto peak = [](const std::vector<int16_t>& s, size_t from, size_t to) {
        int most = 0;
        for (size_t i = from; i < to; ++i) most = std::max(most, std::abs(int(s[i])));
        return most;
    };
    for (const bool music : {false, true}) {
        audio->stopAllEffects();
        audio->stopMusic(true);
        auto setVolume = [&](float v) { music ? audio->setMusicVolume(v) : audio->setEffectsVolume(v); };
        setVolume(1.f);
        // The cast is needed because ?: accepts a void arm only if the other one is void as well.
        music ? audio->playMusic("sine440.wav", true) : (void)audio->playEffect("sine440.wav", true);
        // A tenth of a second at full volume, so that the glide measured next starts from a steady
        // level.
        audio->render(kRate / 10);
        setVolume(0.f);
        // The volume must still be audible in the first 32 frames and exactly zero from frame 64,
        // about 1.5 ms, so the glide has to end between the two.
        const Channel down = split(audio->render(256)).left;
        EXPECT_GT(peak(down.samples, 0, 32), 1000) << (music ? "music" : "effects");
        EXPECT_EQ(peak(down.samples, 64, 256), 0) << (music ? "music" : "effects");
        setVolume(1.f);
        // The way up mirrors it: still small in the first 4 frames, loud after 64. One period of
        // 440 Hz is about 100 frames, so the 192 frames looked at hold a full peak.
        const Channel up = split(audio->render(256)).left;
        EXPECT_LT(peak(up.samples, 0, 4), 1000) << (music ? "music" : "effects");
        EXPECT_GT(peak(up.samples, 64, 256), 10000) << (music ? "music" : "effects");
    }
}

TEST_F(MixerAudioTest, MusicLoopsOrEndsAndFollowsItsVolume) {
    audio->playMusic("short.wav", true);
    EXPECT_GT(listen(0.5).left.rms(), 1000.0);  // a 0.2 s file still sounding after 0.5 s
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->setMusicVolume(0.f);
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
    // Muted music still counts as playing; stopMusic or the end of the file is what changes that.
    EXPECT_TRUE(audio->isMusicPlaying());
    audio->setMusicVolume(1.f);
    audio->stopMusic();
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_LT(listen(0.1).left.rms(), 3.0);

    audio->playMusic("short.wav", false);
    // With the lead-in this takes 0.39 s, well past the end of the 0.2 s file.
    listen(0.3);
    EXPECT_FALSE(audio->isMusicPlaying());
    EXPECT_LT(listen(0.1).left.rms(), 3.0);
}

TEST_F(MixerAudioTest, ManyEffectsAtOnceReuseTheOldestVoice) {
    // A loud sound first, then quiet ones: it plays on until every voice is taken, and the next
    // sound takes its voice.
    std::set<unsigned> ids;
    ids.insert(audio->playEffect("sine440.wav", true, 1.f, 0.f, 1.f));
    // Starts at 1 because the loud sound already holds a voice; after this loop all of them are
    // taken.
    for (int i = 1; i < MixerAudio::kEffectVoices; ++i)
        ids.insert(audio->playEffect("sine440.wav", true, 1.f, 0.f, 0.001f));
    const double loud = listen(0.05).left.rms();
    EXPECT_GT(loud, 5000.0);
    ids.insert(audio->playEffect("sine440.wav", true, 1.f, 0.f, 0.001f));
    const double quiet = listen(0.05).left.rms();
    // The level falls because the loud sound, the oldest, lost its voice; the lower bound after it
    // shows that the quiet ones play on.
    EXPECT_LT(quiet, loud / 10.0);
    EXPECT_GT(quiet, 10.0);
    for (int i = 0; i < 8; ++i) ids.insert(audio->playEffect("sine440.wav", true, 1.f, 0.f, 0.001f));
    // 1 loud, kEffectVoices - 1 to fill the pool, 1 to displace the loud one and 8 more make
    // kEffectVoices + 9. The set would be smaller if a reused voice handed out an earlier id
    // again.
    EXPECT_EQ(ids.size(), size_t(MixerAudio::kEffectVoices + 9));
    EXPECT_EQ(ids.count(0u), 0u);
    EXPECT_LT(listen(0.05).left.rms(), loud / 10.0);
}

TEST_F(MixerAudioTest, TooLoudAMixIsClippedNotWrappedAround) {
    writeSineWav(dir.file("loud.wav"), 440.0, 1.0, kRate, 0.9);
    audio->playEffect("loud.wav", false, 1.f, -1.f, 1.f);
    // Rendered without the lead-in, so that both recordings begin at the sound's first sample and
    // can be compared index by index.
    const Stereo one = split(audio->render(kRate / 10));
    audio->stopAllEffects();
    for (int i = 0; i < 4; ++i) audio->playEffect("loud.wav", false, 1.f, -1.f, 1.f);
    const Stereo four = split(audio->render(kRate / 10));
    ASSERT_EQ(one.left.samples.size(), four.left.samples.size());
    int clipped = 0;
    for (size_t i = 0; i < one.left.samples.size(); ++i) {
        // A sample of 10000 would become 40000 and has to come out as 32767. The tolerance of 4
        // leaves room for the rounding of the single sound, which is multiplied by four here.
        const int want = std::clamp(4 * int(one.left.samples[i]), -32768, 32767);
        ASSERT_NEAR(four.left.samples[i], want, 4) << "sample " << i;
        clipped += std::abs(want) >= 32767;
    }
    // Makes sure the limit was really reached: more than 1000 of the 4410 samples have to be
    // clipped.
    EXPECT_GT(clipped, 1000);
}

TEST_F(MixerAudioTest, UnreadableFilesPlayNothingAndAreReportedOnce) {
    std::ofstream(dir.file("garbage.mp3")) << "this is not sound";
    std::ofstream(dir.file("garbage.wav")) << "RIFF but nothing else";
    std::vector<std::string> lines;
    setLogSink([&](const std::string& line) { lines.push_back(line); });
    // Each file is asked for three times, twice as an effect and once as music, and may add one
    // line to the log in all.
    for (const char* file : {"missing.mp3", "garbage.mp3", "garbage.wav"}) {
        EXPECT_EQ(audio->playEffect(file), 0u) << file;
        EXPECT_EQ(audio->playEffect(file), 0u) << file;
        audio->playMusic(file, true);
        EXPECT_FALSE(audio->isMusicPlaying()) << file;
    }
    // Taken off before the assertions, since a failing ASSERT returns at once and the sink refers
    // to the local list.
    setLogSink(nullptr);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("missing.mp3"), std::string::npos);
    EXPECT_NE(lines[1].find("garbage.mp3"), std::string::npos);
    EXPECT_NE(lines[2].find("garbage.wav"), std::string::npos);
    EXPECT_LT(listen(0.05).left.rms(), 3.0);
}

TEST_F(MixerAudioTest, Mp3IsDecodedWithoutTheEncodersLeadingSilence) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
    const std::string cmd = "lame --quiet -b 128 '" + dir.file("sine440.wav") + "' '" + dir.file("sine.mp3") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    audio->playEffect("sine.mp3");
    // No lead-in is dropped here, because the start of the sound is what is checked further down.
    const Stereo out = split(audio->render(kRate / 2));
    EXPECT_NEAR(out.left.frequency(), 440.0, 4.4);
    // Sound within the first 10 ms: the encoder's padding was dropped.
    Channel start{std::vector<int16_t>(out.left.samples.begin(), out.left.samples.begin() + kRate / 100)};
    EXPECT_GT(start.rms(), 1000.0);
}

TEST_F(MixerAudioTest, MusicIsStreamedAcrossItsLoopsWithoutAGap) {
    // One second holds 440 whole periods, so the end of the file joins its start smoothly and a
    // loop adds no crossing of its own.
    writeSineWav(dir.file("second.wav"), 440.0, 1.0);
    audio->preloadMusic("second.wav");
    audio->playMusic("second.wav", true);
    const Stereo out = split(audio->render(kRate * 7 / 2));  // three and a half passes
    EXPECT_NEAR(out.left.frequency(), 440.0, 4.4);
    // 2205 frames, 50 ms or 22 periods. Each window is checked separately, because a short gap
    // would hardly show in the level of the whole 3.5 s.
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
    // Together with the listen before it and both lead-ins this makes about 1.29 s, beyond the one
    // second of the file.
    listen(0.6);
    EXPECT_FALSE(audio->isMusicPlaying());
}

TEST_F(MixerAudioTest, StereoSoundsAndMusicKeepTheirChannelsAtTheirOwnRate) {
    // Rates above, below and equal to the output's, because resampling must keep the pitch and the
    // two channels apart.
    struct Case {
        int rate;
        bool music;
    } cases[] = {{kRate, false}, {22050, false}, {kRate, true}, {22050, true}, {48000, true}};
    for (const Case& c : cases) {
        const std::string file = "stereo" + std::to_string(c.rate) + ".wav";
        // A different tone on each side, so swapped or mixed channels show up as a wrong
        // frequency.
        writeSineWav(dir.file(file), {440.0, 660.0}, 1.5, c.rate);
        audio->stopAllEffects();
        audio->stopMusic(true);
        if (c.music) {
            audio->playMusic(file, true);
        } else {
            audio->playEffect(file, false, 1.f, -1.f, 1.f);  // pan leaves a stereo sound as it is
        }
        const Stereo out = listen(0.5);
        const std::string what = file + (c.music ? " as music" : " as an effect");
        EXPECT_NEAR(out.left.frequency(), 440.0, 4.4) << what;
        EXPECT_NEAR(out.right.frequency(), 660.0, 6.6) << what;
        // The expected level is that of a half-scale sine, about 11585: neither pan nor resampling
        // may change it.
        EXPECT_NEAR(out.left.rms(), 0.5 * 32767 / std::sqrt(2.0), 300.0) << what;
        EXPECT_NEAR(out.right.rms(), 0.5 * 32767 / std::sqrt(2.0), 300.0) << what;
    }
}

// A device may run at a rate of its own (48 kHz is common): the mixer resamples to it.
TEST(MixerAudioRates, SoundsKeepTheirPitchWhateverTheOutputRate) {
    TempDir dir;
    Resources::shared().setSearchPaths({dir.path()});
    writeSineWav(dir.file("effect.wav"), 440.0, 1.0);
    writeSineWav(dir.file("music.wav"), {0.0, 330.0}, 1.0);
    for (int rate : {48000, 22050, 96000}) {
        std::unique_ptr<MixerAudio> audio = MixerAudio::inMemory(rate);
        // At pitch 1.5 the effect sounds at 660 Hz on the left, for 0.67 s of the 0.5 s rendered
        // below. The music's left channel is silent, so each side carries one source.
        audio->playEffect("effect.wav", false, 1.5f, -1.f, 1.f);
        audio->playMusic("music.wav", true);
        const Stereo out = split(audio->render(rate / 2));
        // The output rate has to be passed on: with the default of 44100, a 660 Hz tone at 48000
        // would read as about 606.
        EXPECT_NEAR(out.left.frequency(rate), 660.0, 6.6) << rate;
        EXPECT_NEAR(out.right.frequency(rate), 330.0, 3.3) << rate;
        EXPECT_EQ(out.left.samples.size(), size_t(rate / 2)) << rate;
    }
}

// SDL's dummy driver runs the mixer on SDL's audio thread as a sound card's would; the device
// opens and the sounds decode in the background.
TEST(MixerAudioDevice, SoundsAskedForAheadAreDecodedInTheBackgroundAndPlay) {
    // Set before the mixer is constructed, since SDL looks at the variable when it starts its
    // audio.
    EnvVar driver("SDL_AUDIODRIVER", "dummy");
    TempDir dir;
    Resources::shared().setSearchPaths({dir.path()});
    writeSineWav(dir.file("beep.wav"), 440.0, 0.1);
    writeSineWav(dir.file("tune.wav"), 330.0, 0.3);
    {
        MixerAudio audio;
        audio.setEffectsVolume(0.5f);  // taken at once, before the device is open
        audio.preloadEffect("beep.wav");
        audio.preloadMusic("tune.wav");
        ASSERT_TRUE(audio.live());
        EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.5f);
        EXPECT_NE(audio.playEffect("beep.wav"), 0u);
        EXPECT_EQ(audio.playEffect("missing.wav"), 0u);
        audio.playMusic("tune.wav", false);
        EXPECT_TRUE(audio.isMusicPlaying());
        // The device plays the music to its end (0.3 s; generous room for a slow machine).
        for (int i = 0; i < 500 && audio.isMusicPlaying(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(audio.isMusicPlaying());
    }
    // Closing while sounds are still being decoded waits for none of them.
    MixerAudio busy;
    for (int i = 0; i < 50; ++i) busy.preloadEffect(i % 2 ? "beep.wav" : "tune.wav");
}

// SDL's disk driver writes what the device plays to a file, as a sound card would play it.
TEST(MixerAudioDevice, PlaysThroughTheDeviceWhatItMixes) {
    TempDir dir;
    // Raw samples without a header: two channels of two bytes, so one second at kRate takes kRate
    // * 4 bytes and the half second waited for below is 88200.
    const std::string recording = dir.file("played.raw");
    EnvVar driver("SDL_AUDIODRIVER", "disk");
    EnvVar file("SDL_DISKAUDIOFILE", recording.c_str());
    Resources::shared().setSearchPaths({dir.path()});
    writeSineWav(dir.file("tone.wav"), 440.0, 2.0);
    writeSineWav(dir.file("tune.wav"), {0.0, 550.0}, 2.0);  // silent on the left
    {
        MixerAudio audio;
        ASSERT_TRUE(audio.live());
        audio.playEffect("tone.wav", true, 1.f, -1.f, 1.f);
        audio.playMusic("tune.wav", true);
        audio.setMusicVolume(0.5f);
        // Half a second played (the driver keeps to real time; generous room for a slow machine).
        for (int i = 0; i < 1000 && readBytes(recording).size() < size_t(kRate) * 4 / 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Read after the block has ended and the mixer is destroyed, so nothing is added to the file
    // any more.
    const std::string bytes = readBytes(recording);
    ASSERT_GE(bytes.size(), size_t(kRate) * 4 / 2);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    const Stereo out = split(samples);
    EXPECT_NEAR(out.left.frequency(), 440.0, 4.4);   // the effect panned left, over the music
    EXPECT_NEAR(out.right.frequency(), 550.0, 5.5);  // the music alone, at half its volume
    // The file's half scale times the volume of 0.5 leaves 0.25 of full scale, a level of about
    // 5792.
    EXPECT_NEAR(out.right.rms(), 0.25 * 32767 / std::sqrt(2.0), 300.0);
}

TEST(MixerAudioNoDevice, PlaysSilentlyAndKeepsItsState) {
    // Two ways to be without a device: a driver SDL does not know, and a working driver asked for
    // a device name it does not have.
    struct Case {
        const char* driver;
        const char* device;
    } cases[] = {{"no-such-driver", ""}, {"dummy", "no such sound device"}};
    for (const Case& c : cases) {
        EnvVar driver("SDL_AUDIODRIVER", c.driver);
        std::vector<std::string> lines;
        // In place before the mixer is constructed, because the message can come from the opening
        // thread at any time after that. It is removed once live() has returned and the opening is
        // over.
        setLogSink([&](const std::string& line) { lines.push_back(line); });
        MixerAudio audio(c.device);
        EXPECT_FALSE(audio.live());  // the device is opened on a thread of its own: this waits for it
        setLogSink(nullptr);
        ASSERT_EQ(lines, std::vector<std::string>{"audio: no sound device, playing silently"}) << c.driver;
        // The file does not exist, yet the id is not 0: without a device a sound counts as started
        // whatever its name, and each call gets an id of its own.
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
        // 16 frames of two channels are 32 samples, all zero.
        EXPECT_EQ(audio.render(16), std::vector<int16_t>(32, 0));
    }
}

TEST(MixerAudioDefaultDevice, StartsWhetherOrNotTheMachineHasSound) {
    MixerAudio audio;
    // With a device the missing file gives 0, which differs from 1; without one the silent play
    // gives an id other than 0. So the check holds on either kind of machine.
    EXPECT_NE(audio.playEffect("anything.mp3"), audio.live() ? 1u : 0u);
    audio.setEffectsVolume(0.5f);
    EXPECT_FLOAT_EQ(audio.effectsVolume(), 0.5f);
}

}  // namespace
