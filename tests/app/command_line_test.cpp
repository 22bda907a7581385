// The program's command line: flags, their values, and the refusals a user sees.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/CommandLine.h"

namespace {

TEST(CommandLine, FlagsFillTheOptions) {
    CommandLine cl = CommandLine::parse({"--headless", "--script", "s.txt", "--seed", "42", "--data-dir", "/d",
                                         "--region", "2", "--size", "800x600", "--screenshot", "o.png"});
    ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
    const AppOptions& o = cl.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptFile, "s.txt");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.region, 2);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.screenshotFile, "o.png");
}

TEST(CommandLine, DefaultsAndEnvironment) {
    setenv("LANTILO_DATA_DIR", "/from/env", 1);
    setenv("LANTILO_TIME_URL", "http://127.0.0.1:9", 1);
    CommandLine fromEnv = CommandLine::parse({});
    EXPECT_EQ(fromEnv.options.dataDir, "/from/env");
    EXPECT_EQ(fromEnv.options.timeUrl, "http://127.0.0.1:9");
    EXPECT_FALSE(fromEnv.options.headless);
    EXPECT_FALSE(fromEnv.options.region.has_value());
    EXPECT_EQ(fromEnv.options.width, 640);
    EXPECT_EQ(fromEnv.options.height, 960);
    EXPECT_EQ(CommandLine::parse({"--data-dir", "/flag"}).options.dataDir, "/flag");
    unsetenv("LANTILO_DATA_DIR");
    unsetenv("LANTILO_TIME_URL");
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(CommandLine::parse({}).options.dataDir, "/xdg/lantilo");
    unsetenv("XDG_DATA_HOME");
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(CommandLine::parse({"--seed", "1", "--help"}).action, CommandLine::Action::Help);
    EXPECT_EQ(CommandLine::parse({"--version"}).action, CommandLine::Action::Version);
    EXPECT_NE(CommandLine::usage().find("--script FILE"), std::string::npos);
}

TEST(CommandLine, BadValuesAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--seed"}, "--seed"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed", "12abc"}, "--seed"},
        {{"--region", "x"}, "--region"},
        {{"--size", "640"}, "--size"},
        {{"--size", "10x10"}, "--size"},
        {{"--size", "640x99999"}, "--size"},
        {{"--script"}, "--script"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
    };
    for (const Case& c : cases) {
        CommandLine cl = CommandLine::parse(c.args);
        EXPECT_EQ(cl.action, CommandLine::Action::Error) << c.args[0];
        EXPECT_NE(cl.error.find(c.reason), std::string::npos) << cl.error;
    }
}

}  // namespace
