// A fixed script on a fixed seed plays the same game to the byte: the hash of the store file and
// the scene dump it ends with is the recorded one. The game's deal stream makes the moves land on
// the same groups; the effects' draws (fireworks, drop offsets) only reach the dump.
//
// The recorded hash changes only on purpose (say why in the commit). To re-record, run
//   build/tests/screens/screens_tests --gtest_filter='SceneGameDeterminism.*'
// and copy the hash it prints into tests/screens/determinism.hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app_run_helpers.h"

namespace {

// FNV-1a, 64 bits: the same on every platform.
uint64_t hashOf(const std::string& bytes, uint64_t hash = 14695981039346656037ull) {
    for (const unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The menu, a new game, eight double taps on the groups a greedy player takes on seed 7 (one of
// thirteen tiles with its praise and fireworks), a pause, a dice press without stars, the dump.
std::string script(const std::string& dumpFile) {
    std::string text = "wait 2\npress btnStart\nwait 4\n";
    const int cells[] = {42, 77, 0, 21, 2, 44, 46, 47};
    int move = 0;
    for (const int cell : cells) {
        const Point p = cellCentre(cell / 10, cell % 10);
        const std::string tap = "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
        text += tap + tap + "wait 2\n";
        if (++move == 3) text += "press btnPause\nwait 1\npress btnClose\nwait 1\npress btnDice\nwait 1\n";
    }
    return text + "wait 8\ndump " + dumpFile + "\n";
}

TEST(SceneGameDeterminism, FixedScriptOnAFixedSeedEndsOnTheRecordedHash) {
    TempDir dir;
    const std::string dump = dir.path() + "/scene.json";
    const GameRun run = runGame(dir.path(), script(dump), {"--seed", "7", "--region", "0"});
    ASSERT_EQ(run.status, 0) << run.log;
    const std::string store = readText(dir.path() + "/store.json");
    const std::string scene = readText(dump);
    ASSERT_NE(store.find("\"currentScore\""), std::string::npos) << store;
    ASSERT_FALSE(scene.empty());
    const std::string hash = hex(hashOf(scene, hashOf(store)));

    std::string recorded = readText(LANTILO_TEST_SOURCE_DIR "/screens/determinism.hash");
    recorded.erase(recorded.find_last_not_of(" \n") + 1);
    EXPECT_EQ(hash, recorded) << "the game no longer plays this script as recorded; if that is meant, re-record:\n"
                              << "  echo " << hash << " > tests/screens/determinism.hash\n"
                              << "store: " << store;
}

}  // namespace
