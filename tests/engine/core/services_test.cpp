// Small engine services: the log, the random source, the audio stand-ins and the offline HTTP client.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core_test_helpers.h"
#include "engine/core/Audio.h"
#include "engine/core/Http.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;
using enginetest::CoreTest;

namespace {

using ServicesTest = CoreTest;

// One call gives one entry: line breaks at the end are dropped, one inside the text becomes a
// space, and 10000 characters arrive uncut.
TEST_F(ServicesTest, LogMakesOneLineOfAnyLength) {
    const std::string longText(10000, 'x');
    logWarning("stage = %d, error!\n\n", 7);
    logError("%s", longText.c_str());
    log(LogLevel::Warning, "two\nlines");
    ASSERT_EQ(logs().size(), 3u);
    EXPECT_EQ(logs()[0], "stage = 7, error!");
    EXPECT_EQ(logs()[1], longText);
    EXPECT_EQ(logs()[2], "two lines");
}

TEST_F(ServicesTest, LogWritesOnlyFromItsLevelUpWarningsByDefault) {
    struct Case {
        std::optional<LogLevel> level;  // nothing: as the log starts
        std::vector<std::string> written;
    };
    // The case without a level must stay first, since a level set by a later case remains in force
    // and would hide the default.
    const Case cases[] = {
        {std::nullopt, {"warning", "error"}},
        {LogLevel::Debug, {"debug", "info", "warning", "error"}},
        {LogLevel::Info, {"info", "warning", "error"}},
        {LogLevel::Error, {"error"}},
    };
    for (const Case& c : cases) {
        if (c.level) setLogLevel(*c.level);
        // Entries pile up over the cases, so each case compares only those added after this count.
        const size_t before = logs().size();
        logDebug("debug");
        logInfo("info");
        logWarning("warning");
        logError("error");
        EXPECT_EQ(std::vector<std::string>(logs().begin() + before, logs().end()), c.written);
    }
    // Puts back the default level, which would otherwise stay at Error after the last case.
    setLogLevel(LogLevel::Warning);
}

// Names match exactly, in lower case and in full; any other text, the empty one included, gives an
// empty optional instead of a fallback level.
TEST(LogLevelNames, NameEachLevelAndNothingElse) {
    EXPECT_EQ(logLevelNamed("debug"), LogLevel::Debug);
    EXPECT_EQ(logLevelNamed("info"), LogLevel::Info);
    EXPECT_EQ(logLevelNamed("warning"), LogLevel::Warning);
    EXPECT_EQ(logLevelNamed("error"), LogLevel::Error);
    for (const char* other : {"", "DEBUG", "warn", "verbose"}) EXPECT_FALSE(logLevelNamed(other).has_value()) << other;
}

TEST_F(ServicesTest, RandomIsSeededAndStaysInRange) {
    Random r;
    r.seed(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(r.intIn(0, 4));
    // Seeding again with the same number must replay the same 50 draws from the start.
    r.seed(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(r.intIn(0, 4), first[i]);

    // Both ends of intIn can be drawn, so -3 to 3 gives 3 + 3 + 1 = 7 values, and 2000 draws are
    // ample to meet each one. The upper ends of unit and floatIn are left out.
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.intIn(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        seen.insert(v);
        const float u = r.unit();
        ASSERT_GE(u, 0.f);
        ASSERT_LT(u, 1.f);
        const float f = r.floatIn(2.f, 2.5f);
        ASSERT_GE(f, 2.f);
        ASSERT_LT(f, 2.5f);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(r.intIn(9, 9), 9);
    // This range holds 4294967296 values, one more than an unsigned 32-bit count can express.
    const int wide = r.intIn(INT32_MIN, INT32_MAX);  // the full range must not overflow
    EXPECT_GE(static_cast<int64_t>(wide), INT32_MIN);
}

TEST_F(ServicesTest, TheSharedAudioIsSilentUntilReplaced) {
    Audio::shared().setMusicVolume(0.25f);
    EXPECT_EQ(Audio::shared().musicVolume(), 0.25f);
    auto recording = std::make_shared<RecordingAudio>();
    Audio::setShared(recording);
    // Moves the clock off zero, so the time noted with the play can be told from an unset one.
    frames(30);
    Audio::shared().setEffectsVolume(0.f);
    Audio::shared().playEffect("Music/pop.mp3", false, 1.5f, -0.5f, 0.8f);
    Audio::shared().playMusic("Music/bg.mp3", true);
    // Music is not counted among the plays, and an effect at volume 0 is still recorded.
    ASSERT_EQ(recording->plays().size(), 1u);
    const auto& play = recording->plays()[0];
    EXPECT_EQ(play.file, "Music/pop.mp3");
    EXPECT_EQ(play.pitch, 1.5f);
    EXPECT_EQ(play.pan, -0.5f);
    EXPECT_EQ(play.gain, 0.8f);
    EXPECT_EQ(play.effectsVolume, 0.f);
    EXPECT_DOUBLE_EQ(play.time, Director::shared().elapsed());
    EXPECT_GT(play.time, 0.0);
    EXPECT_EQ(recording->currentMusic(), "Music/bg.mp3");
    EXPECT_TRUE(recording->isMusicPlaying());
    Audio::shared().stopMusic(false);
    EXPECT_FALSE(recording->isMusicPlaying());
    EXPECT_EQ(recording->events().back().what, "stopMusic");
    // Null takes the recorder out again, so later users of the shared audio do not reach it.
    Audio::setShared(nullptr);
    EXPECT_EQ(dynamic_cast<RecordingAudio*>(&Audio::shared()), nullptr);
}

TEST_F(ServicesTest, OfflineHttpFailsOnTheNextStepAndOnlyForLiveOwners) {
    HttpClient::setShared(nullptr);
    auto owner = std::make_shared<int>(1);
    auto gone = std::make_shared<int>(2);
    std::vector<HttpResponse> answers;
    HttpRequest request{"http://127.0.0.1:9/v1/time/net_time", "time", 1.0};
    HttpClient::shared().get(request, owner, [&](const HttpResponse& r) { answers.push_back(r); });
    HttpClient::shared().get(request, gone, [&](const HttpResponse& r) { answers.push_back(r); });
    // The owner dies while its request is waiting, which works only if the client does not keep it
    // alive.
    gone.reset();
    EXPECT_TRUE(answers.empty());
    // The answer comes with a frame, never from inside get, and the dead owner's callback is not
    // run.
    frames(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].succeeded);
    EXPECT_EQ(answers[0].error, "network unavailable");
    EXPECT_EQ(answers[0].tag, "time");
    // The dropped request must leave the count too, not just the answered one.
    EXPECT_EQ(HttpClient::shared().pending(), 0);
}

}  // namespace
