// Daily bonus: the seven-reward cycle dated by the network time, with a scripted HTTP client, and
// one road through the real time service.
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/backend/CurlHttpClient.h"
#include "engine/core/Sprite.h"
#include "engine/core/Store.h"
#include "frontend_helpers.h"
#include "platform/GameKeys.h"
#include "platform/NetTime.h"
#include "screens/LayerDailyBonus.h"

namespace {

using namespace frontend_test;

engine::Store& store() { return engine::Store::shared(); }

// 2026-03-10 12:00:00 UTC.
constexpr long long DAY_ONE_NOON = 1773144000;
constexpr long long DAY = 86400;

class DailyBonusTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        useHost(0, true);
    }
    // A fresh store that has seen the first reward claimed at `claimedAt`, and today's taken.
    void storeFirstClaimAt(long long claimedAt) {
        freshStore();
        store().setInt(keys::DAILY_GOT_DAY, 1);
        store().setBool(keys::DAILY_IS_GOT_TODAY, true);
        store().setInt(keys::DAILY_LAST_NETTIME, static_cast<int32_t>(claimedAt));
    }
    // A main-menu visit: a new panel in a running scene, answered with this time. True when the
    // panel shows itself.
    bool visit(long long nettime) {
        newPanel();
        EXPECT_EQ(http->pending(), 1);
        http->answer(timeBody(nettime));
        return panel->rootNode->isVisible();
    }
    void newPanel() {
        panel = LayerDailyBonus::create();
        auto scene = engine::Scene::create();
        scene->addChild(panel);
        runScene(scene);
    }
    int stars() const { return store().getInt(keys::STAR_NUM, 0); }
    // Claims the offered reward and lets the panel close; returns the stars it added, which are
    // stored at once.
    int claim() {
        const int before = stars();
        press("btnGet", panel);
        const int added = stars() - before;
        EXPECT_TRUE(panel->rootNode->isVisible());
        step(LayerDailyBonus::EARNED_SHOW_SECONDS + 0.05);
        EXPECT_FALSE(panel->rootNode->isVisible());
        return added;
    }
    std::shared_ptr<LayerDailyBonus> panel;
};

TEST_F(DailyBonusTest, FirstDayOffersTwoStarsWithDayOneReady) {
    ASSERT_TRUE(visit(DAY_ONE_NOON));
    ASSERT_EQ(http->sent().size(), 1u);
    EXPECT_EQ(http->sent().front().tag, "net_time");
    EXPECT_EQ(http->sent().front().url, "http://127.0.0.1:9/v1/time/net_time");
    EXPECT_TRUE(logged("nettime = " + std::to_string(DAY_ONE_NOON)));
    EXPECT_EQ(diskInt(keys::DAILY_NETTIME, 0), DAY_ONE_NOON);
    EXPECT_FALSE(diskBool(keys::DAILY_IS_GOT_TODAY, true));

    EXPECT_FALSE(panel->sprDays[0]->isVisible());
    EXPECT_TRUE(panel->sprDaySelects[0]->isVisible());
    EXPECT_TRUE(panel->sprDaySelects[0]->getChildren().empty());
    for (int day = 1; day < 7; ++day) {
        EXPECT_TRUE(panel->sprDays[day]->isVisible()) << day;
        EXPECT_FALSE(panel->sprDaySelects[day]->isVisible()) << day;
    }
    EXPECT_EQ(claim(), 2);
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(diskInt(keys::STAR_NUM, 0), 2);
    EXPECT_EQ(diskInt(keys::DAILY_GOT_DAY, 0), 1);
    EXPECT_TRUE(diskBool(keys::DAILY_IS_GOT_TODAY, false));
    EXPECT_EQ(diskInt(keys::DAILY_LAST_NETTIME, 0), DAY_ONE_NOON);
}

TEST_F(DailyBonusTest, AClaimCountsUpTheStarsEarnedAndStampsTheDayThenCloses) {
    storeFirstClaimAt(DAY_ONE_NOON);
    ASSERT_TRUE(visit(DAY_ONE_NOON + DAY));  // the second day: 3 stars
    int changes = 0;
    panel->onStarsChanged = [&] { changes += 1; };
    auto btnGet = panel->rootNode->findChild("btnGet");
    ASSERT_NE(btnGet, nullptr);
    press("btnGet", panel);
    // Stored and announced before anything is shown: leaving now loses nothing.
    EXPECT_EQ(diskInt(keys::STAR_NUM, 0), 3);
    EXPECT_EQ(changes, 1);

    ASSERT_NE(panel->earnedLabel, nullptr);
    EXPECT_TRUE(panel->rootNode->isVisible());
    EXPECT_FALSE(btnGet->isVisible());
    EXPECT_EQ(panel->earnedLabel->getString(), "+0");
    // The claimed day carries its check mark at once, landing like a stamp.
    ASSERT_EQ(panel->sprDaySelects[1]->getChildren().size(), 1u);
    const auto mark = panel->sprDaySelects[1]->getChildren().front();
    EXPECT_GT(mark->getScale(), 1.5f);

    const struct {
        double at;
        const char* shown;
    } moments[] = {{0.1, "+0"}, {0.2, "+1"}, {0.4, "+2"}, {0.55, "+3"}, {1.1, "+3"}};
    double now = 0;
    for (const auto& m : moments) {
        step(m.at - now);
        now = m.at;
        ASSERT_NE(panel->earnedLabel, nullptr) << m.at;
        EXPECT_EQ(panel->earnedLabel->getString(), m.shown) << m.at;
        EXPECT_TRUE(panel->rootNode->isVisible()) << m.at;
    }
    EXPECT_EQ(mark->getScale(), 1.f);
    step(LayerDailyBonus::EARNED_SHOW_SECONDS - now + 0.05);
    EXPECT_FALSE(panel->rootNode->isVisible());
    EXPECT_TRUE(btnGet->isVisible());
    EXPECT_EQ(panel->earnedLabel, nullptr);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(diskInt(keys::STAR_NUM, 0), 3);
}

// A crash between two writes of one claim would leave the day taken without its stars.
TEST_F(DailyBonusTest, AClaimIsOneWriteOfTheDayWithItsStars) {
    ASSERT_TRUE(visit(DAY_ONE_NOON));
    const uint64_t flushes = store().flushCount();
    EXPECT_EQ(claim(), 2);
    EXPECT_EQ(store().flushCount(), flushes + 1);
    EXPECT_EQ(diskInt(keys::STAR_NUM, 0), 2);
    EXPECT_TRUE(diskBool(keys::DAILY_IS_GOT_TODAY, false));
}

// A purse stored at the edge of 32 bits stays full: a claim's stars never overflow it.
TEST_F(DailyBonusTest, AClaimOnAFullPurseKeepsItFull) {
    store().setInt(keys::STAR_NUM, INT_MAX);
    ASSERT_TRUE(visit(DAY_ONE_NOON));
    press("btnGet", panel);
    EXPECT_EQ(stars(), INT_MAX);
    EXPECT_EQ(diskInt(keys::STAR_NUM, 0), INT_MAX);
}

TEST_F(DailyBonusTest, SameDateOffersNothingAndTheNextDateShowsTheCheckMark) {
    ASSERT_TRUE(visit(DAY_ONE_NOON));
    claim();
    EXPECT_FALSE(visit(DAY_ONE_NOON + 3600 * 11));  // 23:00 the same day
    EXPECT_EQ(stars(), 2);

    ASSERT_TRUE(visit(DAY_ONE_NOON + 3600 * 12));  // midnight: a new date
    ASSERT_TRUE(panel->sprDaySelects[0]->isVisible());
    const auto& marks = panel->sprDaySelects[0]->getChildren();
    ASSERT_EQ(marks.size(), 1u);
    auto mark = std::dynamic_pointer_cast<engine::Sprite>(marks.front());
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getFile(), LayerDailyBonus::CHECK_MARK);
    EXPECT_EQ(mark->getPosition(), engine::Vec2(120.f, 190.f));
    EXPECT_TRUE(panel->sprDaySelects[1]->isVisible());
    EXPECT_TRUE(panel->sprDaySelects[1]->getChildren().empty());
    EXPECT_FALSE(panel->sprDays[1]->isVisible());
    EXPECT_EQ(claim(), 3);
}

TEST_F(DailyBonusTest, SevenDatesMakeFortyFiveAndTheEighthStartsAgain) {
    for (int day = 0; day < 7; ++day) {
        ASSERT_TRUE(visit(DAY_ONE_NOON + day * DAY)) << day;
        // Every claimed day keeps its mark, the one before none.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(panel->sprDaySelects[k]->getChildren().size(), k < day ? 1u : 0u) << k;
        claim();
    }
    EXPECT_EQ(stars(), 45);
    EXPECT_EQ(store().getInt(keys::DAILY_GOT_DAY, 0), 7);

    ASSERT_TRUE(visit(DAY_ONE_NOON + 7 * DAY));
    EXPECT_EQ(store().getInt(keys::DAILY_GOT_DAY, -1), 0);
    for (int k = 0; k < 7; ++k) EXPECT_TRUE(panel->sprDaySelects[k]->getChildren().empty()) << k;
    EXPECT_EQ(claim(), 2);
}

TEST_F(DailyBonusTest, SkippedDatesNeitherResetNorSkipARewardAndUnclaimedDaysStayOffered) {
    for (int day = 0; day < 3; ++day) {
        ASSERT_TRUE(visit(DAY_ONE_NOON + day * DAY));
        claim();
    }
    // Three dates pass without a visit; the fourth date is offered but left unclaimed.
    ASSERT_TRUE(visit(DAY_ONE_NOON + 6 * DAY));
    ASSERT_TRUE(visit(DAY_ONE_NOON + 6 * DAY + 60));
    EXPECT_TRUE(panel->sprDaySelects[3]->isVisible());
    EXPECT_EQ(claim(), 6);
    EXPECT_EQ(stars(), 2 + 3 + 5 + 6);
}

TEST_F(DailyBonusTest, TimesAtOrBeforeTheLastClaimAreIgnored) {
    ASSERT_TRUE(visit(DAY_ONE_NOON + 5 * DAY));
    claim();
    const auto claimed = store().values();
    for (long long earlier : {DAY_ONE_NOON + 5 * DAY, DAY_ONE_NOON + 2 * DAY, DAY_ONE_NOON - 30 * DAY}) {
        SCOPED_TRACE(earlier);
        EXPECT_FALSE(visit(earlier));
        EXPECT_EQ(store().getInt(keys::DAILY_LAST_NETTIME, 0), DAY_ONE_NOON + 5 * DAY);
        EXPECT_EQ(store().getInt(keys::DAILY_GOT_DAY, 0), 1);
        EXPECT_EQ(stars(), 2);
    }
}

// A claim keeps the zone its days were counted in; a store whose claim has no zone yet (an older
// game's) counts in the device's zone, read afresh at each visit.
TEST_F(DailyBonusTest, DatesAreTakenInTheZoneOfTheClaimsElseInTheDevicesZone) {
    // 2026-03-10 23:30 UTC and 2026-03-11 00:30 UTC; in UTC+8 both fall on 2026-03-11.
    const long long lateEvening = DAY_ONE_NOON + 11 * 3600 + 1800;
    const long long afterMidnight = lateEvening + 3600;
    const struct {
        std::optional<int32_t> storedZone;
        const char* deviceZone;
        bool otherDate;
    } cases[] = {
        {std::nullopt, "UTC0", true},       {std::nullopt, "CST-8", false},
        {std::nullopt, "EST5", false},      {std::nullopt, "ABC-0:15", true},
        {0, "CST-8", true},                 {8 * 3600, "UTC0", false},
        {-5 * 3600, "UTC0", false},         {48 * 3600, "UTC0", true},  // damaged: the device's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.storedZone ? std::to_string(*c.storedZone) : "none")
                                        << " / " << c.deviceZone);
        setenv("TZ", c.deviceZone, 1);
        storeFirstClaimAt(lateEvening);
        if (c.storedZone) store().setInt(keys::DAILY_UTC_OFFSET, *c.storedZone);
        EXPECT_EQ(visit(afterMidnight), c.otherDate);
        EXPECT_EQ(store().getBool(keys::DAILY_IS_GOT_TODAY, true), !c.otherDate);
    }
}

TEST_F(DailyBonusTest, AClaimKeepsTheZoneOfItsDaysAndTheFirstTakesTheDevices) {
    setenv("TZ", "CST-8", 1);
    ASSERT_TRUE(visit(DAY_ONE_NOON));
    claim();
    EXPECT_EQ(diskInt(keys::DAILY_UTC_OFFSET, -1), 8 * 3600);
    setenv("TZ", "EST5", 1);
    ASSERT_TRUE(visit(DAY_ONE_NOON + DAY));
    claim();
    EXPECT_EQ(diskInt(keys::DAILY_UTC_OFFSET, -1), 8 * 3600);
    EXPECT_EQ(diskInt(keys::DAILY_LAST_NETTIME, 0), DAY_ONE_NOON + DAY);
}

// Each hour the device's zone moves so that its midnight falls within the hour just gone: the days
// stay those of the first claim's zone, so five hours pay once, and the next real midnight pays.
TEST_F(DailyBonusTest, MovingTheZoneEveryHourNeverMakesANewDay) {
    const long long firstClaim = DAY_ONE_NOON + 1800;  // 12:30 UTC
    ASSERT_TRUE(visit(firstClaim));
    EXPECT_EQ(claim(), 2);
    for (int hour = 1; hour <= 5; ++hour) {
        SCOPED_TRACE(hour);
        const long long now = firstClaim + hour * 3600LL;
        // 00:30 local time: UTC+11 at 13:30 UTC, UTC+10 at 14:30, ...
        const int zoneHours = 11 - (hour - 1);
        const std::string zone = "ZONE-" + std::to_string(zoneHours);
        setenv("TZ", zone.c_str(), 1);
        ASSERT_EQ(LayerDailyBonus::deviceUtcOffset(static_cast<int32_t>(now)), zoneHours * 3600);
        ASSERT_TRUE(LayerDailyBonus::isOtherDate(static_cast<int32_t>(now - 3600), static_cast<int32_t>(now),
                                                 zoneHours * 3600))
            << "the device's own dates differ";
        EXPECT_FALSE(visit(now));
        EXPECT_EQ(stars(), 2);
    }
    setenv("TZ", "UTC0", 1);
    ASSERT_TRUE(visit(DAY_ONE_NOON + 12 * 3600));  // midnight in the zone of the claims
    EXPECT_EQ(claim(), 3);
}

TEST_F(DailyBonusTest, WithoutNetworkNothingIsAskedShownOrStored) {
    useHost(0, false);
    store().setInt(keys::STAR_NUM, 4);
    const auto before = store().values();
    newPanel();
    step(0.5);
    EXPECT_TRUE(http->sent().empty());
    EXPECT_FALSE(panel->rootNode->isVisible());
    EXPECT_EQ(store().values(), before);
}

TEST_F(DailyBonusTest, FailedOrTimelessAnswersStoreNothing) {
    newPanel();
    http->fail("Connection refused");
    EXPECT_TRUE(logged("response failed = Connection refused"));
    EXPECT_FALSE(panel->rootNode->isVisible());
    EXPECT_FALSE(store().has(keys::DAILY_NETTIME));

    for (const std::string& body : {std::string(""), std::string("short"),
                                   std::string(20, ' ') + "no digits here",
                                   std::string(20, 'x') + "0000000000", std::string(9, ' ') + "1773144000"}) {
        SCOPED_TRACE(body);
        logLines.clear();
        newPanel();
        http->answer(body);
        EXPECT_TRUE(logged("nettime = 0"));
        EXPECT_FALSE(panel->rootNode->isVisible());
        EXPECT_FALSE(store().has(keys::DAILY_NETTIME));
        EXPECT_FALSE(store().has(keys::DAILY_IS_GOT_TODAY));
    }
}

// An answer that cannot be the real time stores nothing: it pays nothing, and the real time
// afterwards pays once that day, no more.
TEST_F(DailyBonusTest, AnswersThatCannotBeRealPayNothingAndLockNothing) {
    const long long deviceNow = std::time(nullptr);
    const struct {
        const char* name;
        std::string body;
        const char* logLine;
    } cases[] = {
        {"the last 32-bit second", timeBody(2147483647),
         "nettime refused: more than a day ahead of the device's clock"},
        {"a day and a minute ahead of the device", timeBody(deviceNow + DAY + 60),
         "nettime refused: more than a day ahead of the device's clock"},
        {"digits, then letters", "{\"code\":0,\"nettime\":99999abcde}", "nettime = 0"},
        {"before the game existed", timeBody(1700000000), "nettime refused: before the game existed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStore();
        logLines.clear();
        newPanel();
        http->answer(c.body);
        EXPECT_TRUE(logged(c.logLine));
        EXPECT_FALSE(panel->rootNode->isVisible());
        EXPECT_TRUE(store().values().empty());
        EXPECT_TRUE(onDisk().empty());

        ASSERT_TRUE(visit(DAY_ONE_NOON));
        EXPECT_EQ(claim(), 2);
        EXPECT_FALSE(visit(DAY_ONE_NOON + 3600));
        EXPECT_EQ(stars(), 2);
    }
}

TEST_F(DailyBonusTest, AnAnswerAfterTheMenuIsGoneIsDropped) {
    newPanel();
    std::weak_ptr<LayerDailyBonus> gone = panel;
    panel.reset();
    engine::Director::shared().reset();
    ASSERT_TRUE(gone.expired());
    EXPECT_TRUE(http->answer(timeBody(DAY_ONE_NOON)));
    EXPECT_FALSE(store().has(keys::DAILY_NETTIME));
    EXPECT_FALSE(logged("nettime = " + std::to_string(DAY_ONE_NOON)));
}

TEST_F(DailyBonusTest, LayoutFollowsTheStoredLanguage) {
    const struct {
        int language;
        const char* folder;
    } cases[] = {{0, "EN"}, {1, "CN"}, {2, "TW"}, {3, "EN"}};
    for (const auto& c : cases)
        EXPECT_EQ(LayerDailyBonus::layoutFileFor(c.language),
                  std::string("LayerDailyBonus/") + c.folder + "/LayerDailyBonus.csb");
    store().setInt(keys::LANGUAGE_INT, 2);
    newPanel();
    for (int day = 0; day < 7; ++day) {
        EXPECT_NE(panel->sprDays[day], nullptr) << day;
        EXPECT_NE(panel->sprDaySelects[day], nullptr) << day;
    }
    EXPECT_NE(panel->rootNode->findChild("btnGet"), nullptr);
}

// The real time service, started by the test on a free port with a fixed time, asked through the
// real HTTP client.
class TimeServiceTest : public FrontendTest {
protected:
    static std::string servicePath() {
        const auto exe = std::filesystem::read_symlink("/proc/self/exe");
        return (exe.parent_path() / "../../lantilo-timeservice").lexically_normal();
    }
    void SetUp() override {
        FrontendTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(std::filesystem::exists(servicePath())) << "build lantilo-timeservice first";
        engine::HttpClient::setShared(std::make_shared<engine::CurlHttpClient>());
    }
    void TearDown() override {
        stopService();
        FrontendTest::TearDown();
    }
    // Starts the service answering `fixedTime` (or failing) and points the host at it.
    void startService(const std::string& options) {
        stopService();
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        // Built before forking: the child only redirects and executes.
        const std::string command = "exec '" + servicePath() + "' --port 0 " + options;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        FILE* output = fdopen(out[0], "r");
        char first[256] = {0};
        const bool gotLine = std::fgets(first, sizeof first, output) != nullptr;
        std::fclose(output);
        ASSERT_TRUE(gotLine) << "the service printed nothing";
        std::string url(first);
        const std::string prefix = "listening on ";
        ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
        url = url.substr(prefix.size());
        while (!url.empty() && (url.back() == '\n' || url.back() == '\r')) url.pop_back();
        useHost(0, true, url);
    }
    void stopService() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // A main-menu visit that steps frames until the real answer has been handled.
    bool visit() {
        panel = LayerDailyBonus::create();
        auto scene = engine::Scene::create();
        scene->addChild(panel);
        runScene(scene);
        for (int frame = 0; frame < 1000 && engine::HttpClient::shared().pending() > 0; ++frame) {
            usleep(2000);
            step(1.0 / 60.0);
        }
        step(2.0 / 60.0);
        return panel->rootNode->isVisible();
    }
    int claim() {
        const int before = engine::Store::shared().getInt(keys::STAR_NUM, 0);
        press("btnGet", panel);
        return engine::Store::shared().getInt(keys::STAR_NUM, 0) - before;
    }
    std::shared_ptr<LayerDailyBonus> panel;
    pid_t pid_ = -1;
};

TEST_F(TimeServiceTest, RewardsFollowTheServiceDates) {
    const std::string fixed = " --fixed ";
    startService(fixed + std::to_string(DAY_ONE_NOON));
    ASSERT_TRUE(visit());
    EXPECT_EQ(claim(), 2);
    EXPECT_FALSE(visit());  // the same date

    int total = 2;
    for (int day = 1; day < 7; ++day) {
        startService(fixed + std::to_string(DAY_ONE_NOON + day * DAY));
        ASSERT_TRUE(visit()) << day;
        total += claim();
    }
    EXPECT_EQ(total, 45);
    startService(fixed + std::to_string(DAY_ONE_NOON + 7 * DAY));
    ASSERT_TRUE(visit());
    EXPECT_EQ(claim(), 2);
}

TEST_F(TimeServiceTest, FailingServiceShowsNothingAndStoresNothing) {
    const struct {
        const char* options;
        const char* logPrefix;
    } cases[] = {{"--error", "response failed = "}, {"--garbage", "nettime = 0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        freshStore();
        logLines.clear();
        startService(c.options);
        EXPECT_FALSE(visit());
        EXPECT_FALSE(engine::Store::shared().has(keys::DAILY_NETTIME));
        bool found = false;
        for (const auto& line : logLines) found |= line.rfind(c.logPrefix, 0) == 0;
        EXPECT_TRUE(found) << c.logPrefix;
    }
}

}  // namespace
