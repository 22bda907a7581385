// The program's command line: flags, their values, and the refusals a user sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/CommandLine.h"
#include "app_run_helpers.h"

namespace {

// Most of these tests hand argument lists to CommandLine::parse in process and read back its
// action, options and error text. Two launch the program itself through runGame and judge its exit
// status and log. Some defaults come from environment variables, which belong to the whole test
// process, so a test that sets one removes it again before it ends. Where options are read after a
// parse that ought to succeed, the action is often asserted first, with the parser's own error as
// the failure message.
TEST(CommandLine, FlagsFillTheOptions) {
    CommandLine cl = CommandLine::parse({"--headless", "--script", "s.txt", "--seed", "42",
                                         "--data-dir", "/d", "--region", "2", "--size", "800x600",
                                         "--screenshot", "o.png", "--renderer", "software"});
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
    EXPECT_EQ(o.renderer, engine::RendererMode::Software);
    // One parse yields one renderer, so the other modes need parses of their own; the empty list
    // shows what stands when the flag is absent.
    EXPECT_EQ(CommandLine::parse({"--renderer", "gpu"}).options.renderer,
              engine::RendererMode::Gpu);
    EXPECT_EQ(CommandLine::parse({}).options.renderer, engine::RendererMode::Auto);
}

TEST(CommandLine, DefaultsAndEnvironment) {
    // The last argument, 1, overwrites a value the developer's shell may already have set, so the
    // result doesn't depend on who runs the test.
    setenv("LANTILO_DATA_DIR", "/from/env", 1);
    setenv("LANTILO_TIME_URL", "http://127.0.0.1:9", 1);
    CommandLine fromEnv = CommandLine::parse({});
    EXPECT_EQ(fromEnv.options.dataDir, "/from/env");
    EXPECT_EQ(fromEnv.options.timeUrl, "http://127.0.0.1:9");
    EXPECT_FALSE(fromEnv.options.headless);
    EXPECT_FALSE(fromEnv.options.region.has_value());
    EXPECT_EQ(fromEnv.options.width, 640);
    EXPECT_EQ(fromEnv.options.height, 960);
    // LANTILO_DATA_DIR is still set here, which is what makes this a check that the flag beats the
    // environment.
    EXPECT_EQ(CommandLine::parse({"--data-dir", "/flag"}).options.dataDir, "/flag");
    unsetenv("LANTILO_DATA_DIR");
    unsetenv("LANTILO_TIME_URL");
    // Set only after LANTILO_DATA_DIR is gone, so that the fallback is what gets tested. This
    // folder is shared by many programs, hence the subfolder: /xdg becomes /xdg/lantilo.
    setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(CommandLine::parse({}).options.dataDir, "/xdg/lantilo");
    unsetenv("XDG_DATA_HOME");
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
    EXPECT_EQ(CommandLine::parse({"--seed", "1", "--help"}).action, CommandLine::Action::Help);
    EXPECT_EQ(CommandLine::parse({"--version"}).action, CommandLine::Action::Version);
    const std::string usage = CommandLine::usage();
    // The newline and two spaces in front demand that the flag opens a line of its own, and the
    // space after it stops a longer name from matching.
    for (const char* flag :
         {"--headless ", "--script FILE ", "--seed N ", "--data-dir DIR ", "--region N ",
          "--size WxH ", "--screenshot FILE ", "--renderer MODE ", "--help ", "--version "})
        EXPECT_NE(usage.find(std::string("\n  ") + flag), std::string::npos) << flag << " in\n" << usage;
}

TEST(CommandLine, LogLevelComesFromVerboseOrTheEnvironment) {
    struct Case {
        const char* env;  // LANTILO_LOG, unset when null
        std::vector<std::string> args;
        engine::LogLevel level;
    } cases[] = {
        {nullptr, {}, engine::LogLevel::Warning},
        {"info", {}, engine::LogLevel::Info},
        {"error", {}, engine::LogLevel::Error},
        {nullptr, {"--verbose"}, engine::LogLevel::Debug},
        {"error", {"--verbose"}, engine::LogLevel::Debug},
    };
    for (const Case& c : cases) {
        if (c.env) setenv("LANTILO_LOG", c.env, 1);
        CommandLine cl = CommandLine::parse(c.args);
        // Removed before the ASSERT below, because a fatal failure returns from the test at once
        // and would leave the variable set for later tests.
        unsetenv("LANTILO_LOG");
        ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
        EXPECT_EQ(cl.options.logLevel, c.level) << (c.env ? c.env : "unset");
    }
    // An unknown level is refused even with no arguments at all, rather than replaced by the
    // default.
    setenv("LANTILO_LOG", "loud", 1);
    CommandLine bad = CommandLine::parse({});
    unsetenv("LANTILO_LOG");
    EXPECT_EQ(bad.action, CommandLine::Action::Error);
    EXPECT_EQ(bad.error, "LANTILO_LOG is debug, info, warning or error, not \"loud\"");
}

TEST(CommandLine, NormalPlayIsQuietAndVerboseBringsBackTheRoutineLines) {
    TimeService service(1766600000);
    const std::string script = "wait 3\npress btnStart\nwait 3\nquit\n";
    for (bool verbose : {false, true}) {
        // A new folder for each pass, so the verbose run doesn't start from a store the quiet run
        // left behind.
        TempDir dir;
        GameRun run = runGame(dir.path(), script, verbose ? std::vector<std::string>{"--verbose"}
                                                          : std::vector<std::string>{},
                              {"LANTILO_TIME_URL=" + service.url()});
        ASSERT_EQ(run.status, 0) << run.log;
        if (verbose) {
            EXPECT_NE(run.log.find("sceneMain init end\n"), std::string::npos) << run.log;
            // The number is the one TimeService was built with, so this line also shows that the
            // program asked the URL passed in its environment.
            EXPECT_NE(run.log.find("nettime = 1766600000\n"), std::string::npos) << run.log;
        } else {
            EXPECT_EQ(run.log, "") << "a normal run logs only warnings and errors";
        }
    }
}

TEST(CommandLine, ValuesMayFollowAnEqualsSign) {
    // Only the first equals sign separates flag from value: --script=a=b.txt gives the value
    // a=b.txt.
    CommandLine cl = CommandLine::parse({"--seed=42", "--size=800x600", "--script=a=b.txt"});
    ASSERT_EQ(cl.action, CommandLine::Action::Run) << cl.error;
    EXPECT_EQ(cl.options.seed, 42u);
    EXPECT_EQ(cl.options.width, 800);
    EXPECT_EQ(cl.options.scriptFile, "a=b.txt");
}

TEST(CommandLine, BadValuesAreRefusedWithAReason) {
    // Shared by the four size cases, which add the quoted input: 640 has no height, 10 lies below
    // 64, 99999 lies above 8192, and 640x960x2 has text left over.
    const std::string size = "--size takes WxH with sides from 64 to 8192, e.g. 640x960, not ";
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-3"}, "--seed takes a whole number from 0 to 4611686018427387904, not \"-3\""},
        {{"--seed", "12abc"},
         "--seed takes a whole number from 0 to 4611686018427387904, not \"12abc\""},
        {{"--region", "x"},
         "--region takes a whole number from -2147483647 to 2147483647, not \"x\""},
        {{"--size", "640"}, size + "\"640\""},
        {{"--size", "10x10"}, size + "\"10x10\""},
        {{"--size", "640x99999"}, size + "\"640x99999\""},
        {{"--size", "640x960x2"}, size + "\"640x960x2\""},
        {{"--script"}, "--script needs a value"},
        {{"--data-dir", ""}, "--data-dir takes a value that is not empty, not \"\""},
        {{"--fullscreen"}, "unknown option \"--fullscreen\" (see --help)"},
        {{"save.json"}, "unexpected argument \"save.json\" (see --help)"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--renderer", "opengl"}, "--renderer takes auto, gpu or software, not \"opengl\""},
    };
    for (const Case& c : cases) {
        CommandLine cl = CommandLine::parse(c.args);
        // The first argument names the failing case, so a case added to the table needs at least
        // one argument.
        EXPECT_EQ(cl.action, CommandLine::Action::Error) << c.args[0];
        EXPECT_EQ(cl.error, c.error);
    }
}

TEST(CommandLine, TheProgramRefusesABadOptionWithStatusTwoAndTouchesNoStore) {
    TempDir dir;
    GameRun run = runGame(dir.path(), "quit\n", {"--region", "north"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.log.find("lantilo: --region takes a whole number"), std::string::npos) << run.log;
    // The refusal has to come before the store is written, so a mistyped option leaves no file in
    // the player's folder.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/store.json"));
}

}  // namespace
