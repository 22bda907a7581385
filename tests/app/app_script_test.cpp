// Whole-game runs of the program from scripts: what a player does, checked in the store file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app_run_helpers.h"

namespace {

// Plays the game through scripts and judges each run by its exit status, its log, the store file
// or a scene dump. Status 0 means the script ran to its end, and 2 that the script or one of its
// lines was refused. Tests that must know which tile to tap first learn the deal from a probe run
// with the same seed in another folder. Where state has to outlive a run, as in the resume and
// daily bonus tests, several runs share one data folder and the store carries it over.
const std::string kNewGame = "wait 2\npress btnStart\nwait 4\n";
constexpr long long kDay = 86400;
// Starting at noon keeps a visit one hour later on the same date.
constexpr long long kFirstDay = 1766577600;  // 2025-12-24 12:00 UTC

// With the default double-click setting one tap does not clear a group, hence the pair. The cell
// is a board index: 37 is row 3, column 7.
std::string tapTwice(int cell) {
    Point p = cellCentre(cell / 10, cell % 10);
    std::string tap = "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    return tap + tap;
}

// The first group of the board that a new game deals with this seed.
std::vector<int> groupDealtBySeed(const std::string& seed) {
    // The probe has its own folder, so the game under test still starts without a store. A failed
    // probe returns an empty group, which the callers' size check catches.
    TempDir probe;
    if (runGame(probe.path(), kNewGame, {"--seed", seed}).status != 0) return {};
    return firstGroup(readStore(probe.path()).value("mahjong", ""));
}

int count(const std::string& s, char c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); }

// Collects the texts of labels and the pictures of visible sprites from a dump.
void collect(const nlohmann::json& node, bool visible, std::vector<std::string>& texts,
             std::vector<std::string>& pictures) {
    // Visibility is handed down, so a node marked visible under a hidden parent is not collected.
    visible = visible && node.value("visible", false);
    if (visible && node.contains("text")) texts.push_back(node["text"]);
    if (visible && node.value("kind", "") == "sprite") pictures.push_back(node.value("picture", ""));
    for (const auto& child : node["children"]) collect(child, visible, texts, pictures);
}

TEST(AppScript, FirstRunDealsBySeedAndStoresTheClearedGroup) {
    TempDir probe;
    ASSERT_EQ(runGame(probe.path(), kNewGame, {"--seed", "7"}).status, 0);
    std::string dealt = readStore(probe.path()).value("mahjong", "");
    ASSERT_EQ(dealt.size(), 100u);
    std::vector<int> group = firstGroup(dealt);
    ASSERT_GE(group.size(), 2u);

    TempDir game;
    // The seed must equal the probe's, or group[0] would point into a different deal.
    GameRun run = runGame(game.path(), kNewGame + tapTwice(group[0]) + "wait 3\n", {"--seed", "7"});
    ASSERT_EQ(run.status, 0) << run.log;
    nlohmann::json store = readStore(game.path());
    int n = static_cast<int>(group.size());
    // A pair scores 5 * 2 * 2 = 20, a group of three 45.
    EXPECT_EQ(store.value("currentScore", -1), 5 * n * n);
    std::string after = store.value("mahjong", "");
    ASSERT_EQ(after.size(), 100u);
    // A new deal has no empty cells, so the empty ones now are exactly the cleared group.
    EXPECT_EQ(count(after, '9'), n);
    char kind = dealt[group[0]];
    // Other tiles of this kind may lie elsewhere on the board, so the drop in their number is
    // compared, not the number itself.
    EXPECT_EQ(count(after, kind), count(dealt, kind) - n);
    EXPECT_TRUE(store.value("canContinue", false));
    EXPECT_EQ(store.value("currentStage", 0), 1);
}

TEST(AppScript, GameLeftThroughPauseHomeResumesFromTheMenu) {
    std::vector<int> group = groupDealtBySeed("11");
    ASSERT_GE(group.size(), 2u);

    TempDir game;
    std::string leave = kNewGame + tapTwice(group[0]) +
                        "wait 3\npress btnPause\nwait 1\npress btnHome\nwait 1\n";
    GameRun first = runGame(game.path(), leave, {"--seed", "11"});
    ASSERT_EQ(first.status, 0) << first.log;
    nlohmann::json stored = readStore(game.path());
    int score = stored.value("currentScore", -1);
    std::string board = stored.value("mahjong", "");
    ASSERT_GT(score, 0);

    std::string dump = game.path() + "/resumed.json";
    // No seed is given here: the board has to come from the store the first run left in this
    // folder.
    GameRun second = runGame(game.path(), "wait 2\npress btnContinueEN\nwait 1\ndump " + dump + "\n");
    ASSERT_EQ(second.status, 0) << second.log;
    std::vector<std::string> texts, pictures;
    collect(nlohmann::json::parse(std::ifstream(dump)), true, texts, pictures);
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::to_string(score)), texts.end());
    int tiles = static_cast<int>(std::count_if(pictures.begin(), pictures.end(), [](const std::string& p) {
        // The length check admits one character for the tile kind and so leaves out longer picture
        // names that share the prefix.
        return p.starts_with("SceneGame/mj") && p.size() == std::string("SceneGame/mj0.png").size();
    }));
    EXPECT_EQ(tiles, 100 - count(board, '9'));
    // Resuming must leave the stored board as it was.
    EXPECT_EQ(readStore(game.path()).value("mahjong", ""), board);
}

TEST(AppScript, SettingsAreStoredAndSingleTapClearsAtOnce) {
    std::vector<int> group = groupDealtBySeed("3");
    ASSERT_GE(group.size(), 2u);

    TempDir game;
    Point p = cellCentre(group[0] / 10, group[0] % 10);
    // The settings are changed before the game starts, and the tile is tapped once, so the score
    // checked below can only come from a single tap.
    std::string script = "wait 2\npress btnSet\nwait 1\npress btnMusicOn\npress btnDouble2\n"
                         "press btnClose\nwait 1\npress btnStart\nwait 4\ntap " +
                         std::to_string(p.x) + " " + std::to_string(p.y) + "\nwait 3\n";
    GameRun run = runGame(game.path(), script, {"--seed", "3"});
    ASSERT_EQ(run.status, 0) << run.log;
    nlohmann::json store = readStore(game.path());
    // The defaults here are the opposite of what is expected, so a key missing from the store
    // fails the test.
    EXPECT_FALSE(store.value("IS_MUSIC_ON", true));
    EXPECT_FALSE(store.value("IS_DOUBLE_CLICK", true));
    int n = static_cast<int>(group.size());
    EXPECT_EQ(store.value("currentScore", -1), 5 * n * n);
}

TEST(AppScript, DailyBonusFollowsTheNetworkDate) {
    TempDir game;
    auto visitMenu = [&](long long now, bool claim) {
        // The service lives until the lambda returns, which covers the whole run. Each visit
        // starts a new one, with its own address and date.
        TimeService service(now);
        // Pressing a button that is not shown ends the run with status 2, so status 0 also proves
        // that the bonus panel was open.
        std::string script = std::string("wait 3\n") + (claim ? "press btnGet\nwait 0.5\n" : "");
        GameRun run = runGame(game.path(), script, {}, {"LANTILO_TIME_URL=" + service.url()});
        EXPECT_EQ(run.status, 0) << run.log;
        return readStore(game.path()).value("STAR_NUM", 0);
    };
    EXPECT_EQ(visitMenu(kFirstDay, true), 2);
    // The same date later on: the panel stays hidden, so there is nothing to press.
    TimeService sameDay(kFirstDay + 3600);
    GameRun again = runGame(game.path(), "wait 3\npress btnGet\n", {},
                            {"LANTILO_TIME_URL=" + sameDay.url()});
    // The press on the hidden button is meant to fail; the log must name the button, so that
    // another fault with status 2 does not pass.
    EXPECT_EQ(again.status, 2);
    EXPECT_NE(again.log.find("btnGet"), std::string::npos);
    EXPECT_EQ(readStore(game.path()).value("STAR_NUM", 0), 2);

    int expected = 2;
    // Rewards from the second day on. With the 2 already held, the total runs 5, 10, 16, 24, 33,
    // 45, 47.
    const int rewards[] = {3, 5, 6, 8, 9, 12, 2};
    for (int day = 1; day <= 7; ++day) {
        expected += rewards[day - 1];
        EXPECT_EQ(visitMenu(kFirstDay + day * kDay, true), expected) << "day " << day + 1;
    }
    EXPECT_EQ(expected, 47);  // seven days make 45, and the eighth starts the cycle again with 2
}

TEST(AppScript, NoTimeServiceShowsNoBonus) {
    TempDir game;
    // No time address is passed, and runGame drops an inherited one, so there is no bonus button
    // to press.
    GameRun run = runGame(game.path(), "wait 3\npress btnGet\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(readStore(game.path()).value("STAR_NUM", 0), 0);
}

TEST(AppScript, TwoVideoRewardsOnTheMenuGiveTwelveStars) {
    TempDir game;
    // btnOk closes the first reward's panel before the video button is pressed again.
    GameRun run = runGame(game.path(), "wait 2\npress btnVideo\nreward\nwait 0.5\npress btnOk\n"
                                       "press btnVideo\nreward\nwait 0.5\n");
    ASSERT_EQ(run.status, 0) << run.log;
    nlohmann::json store = readStore(game.path());
    EXPECT_EQ(store.value("STAR_NUM", 0), 12);
    EXPECT_EQ(store.value("ON_ENTER_CODE", -1), 0);
}

TEST(AppScript, RewardReachingTheGameScreenIsDropped) {
    TempDir game;
    // The video is asked for on the menu, but the reward line comes only after kNewGame has led to
    // the game screen. The run must still end normally.
    GameRun run = runGame(game.path(), "wait 2\npress btnVideo\n" + kNewGame + "reward\nwait 0.5\n");
    ASSERT_EQ(run.status, 0) << run.log;
    nlohmann::json store = readStore(game.path());
    EXPECT_EQ(store.value("STAR_NUM", 0), 0);
    // The default of -1 means the code has to be present in the store and be 0, not merely absent.
    EXPECT_EQ(store.value("ON_ENTER_CODE", -1), 0);
    EXPECT_EQ(store.value("ON_ENTER_CODE_VIDEO_CALL", 0), 3);
}

TEST(AppScript, BadScriptLinesStopTheRunWithStatusTwo) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"wait soon\n", "script line 1"},
        {"wait 1\ntap 10\n", "script line 2"},
        {"jump\n", "unknown command"},
        {"wait 2\npress noSuchButton\n", "no visible button 'noSuchButton'"},
    };
    // The second script opens with a valid line, which shows that the number in the message is
    // that of the faulty line, counted from 1.
    for (const Case& c : cases) {
        TempDir game;
        GameRun run = runGame(game.path(), c.script);
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.log.find(c.message), std::string::npos) << c.script << run.log;
    }
}

// What is no script at all is refused with status 2 and a message that names the fault, and the
// game never starts; nothing a script holds reaches the log raw.
TEST(AppScript, ScriptsThatAreNoTextAreRefusedWithStatusTwo) {
    // The script files lie outside the game's data folder, so the check for store.json sees only
    // what the game did.
    TempDir files;
    const std::string folder = files.path() + "/a-folder";
    std::filesystem::create_directory(folder);
    const std::string longLine = files.path() + "/long.script";
    // The second line is 2 + 5000 = 5002 bytes, over the limit of 4096.
    std::ofstream(longLine) << "wait 1\n# " << std::string(5000, 'x') << "\nwait 1\n";
    const std::string binary = files.path() + "/binary.script";
    // The expected message shows the escape byte, 9B and FF as hex, while E4 B8 AD, a valid UTF-8
    // character, passes unchanged.
    std::ofstream(binary) << "wait 1\n\x1b[2J\x9b\xff\xe4\xb8\xad run\n";
    struct Case {
        const char* name;
        std::string script;
        std::string message;
    } cases[] = {
        {"a folder", folder, "lantilo: cannot read script " + folder + ": it is a folder\n"},
        {"endless bytes without a line break", "/dev/zero", "lantilo: script line 1: longer than 4096 bytes\n"},
        {"a long line", longLine, "lantilo: script line 2: longer than 4096 bytes\n"},
        {"binary bytes", binary, "lantilo: script line 2: unknown command '\\x1B[2J\\x9B\\xFF\xe4\xb8\xad run'\n"},
    };
    // /dev/zero has no end, so its case finishes only if the reader stops at the length limit
    // instead of looking for a line break.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir game;
        const GameRun run = runGameOnScriptFile(game.path(), c.script);
        EXPECT_EQ(run.status, 2);
        // The whole log is compared, so any extra output fails as well.
        EXPECT_EQ(run.log, c.message);
        EXPECT_FALSE(std::filesystem::exists(game.path() + "/store.json"));
    }
}

// A link planted where a script writes its dump or screenshot is not written through: the line fails
// and the file the link points at is untouched.
TEST(AppScript, DumpsAndScreenshotsAreNeverWrittenThroughALink) {
    for (const char* verb : {"dump", "screenshot"}) {
        SCOPED_TRACE(verb);
        TempDir game;
        const std::string victim = game.path() + "/victim", planted = game.path() + "/out";
        std::ofstream(victim) << "root only";
        std::filesystem::create_symlink(victim, planted);
        const GameRun run = runGame(game.path(), std::string("wait 2\n") + verb + " " + planted + "\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.log.find("script line 2: cannot write " + planted), std::string::npos) << run.log;
        // Status 2 alone would not show this: a run could overwrite the target first and report
        // failure afterwards.
        EXPECT_EQ(readText(victim), "root only");
    }
}

}  // namespace

namespace {

TEST(AppScript, APressDuringASceneChangeWaitsForItToEnd) {
    // At 1.2 s the splash is still fading into the menu (1.0 s to 1.5 s).
    TempDir game;
    GameRun run = runGame(game.path(), "wait 1.2\npress btnStart\nwait 4\n");
    ASSERT_EQ(run.status, 0) << run.log;
    // Had the press been lost in the fade, no game would have been dealt, and the missing key
    // would read as false.
    EXPECT_TRUE(readStore(game.path()).value("canContinue", false));
    EXPECT_EQ(readStore(game.path()).value("mahjong", "").size(), 100u);
}

}  // namespace
