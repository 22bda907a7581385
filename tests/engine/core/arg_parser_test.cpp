// The shared command-line parser: how values are read, refused and listed.
#include "engine/core/ArgParser.h"

#include <gtest/gtest.h>

namespace {

// Ties each kind of option to a field of one settings object, parses argument lists, then checks
// the fields, the exact error text or the help. describe() registers references to the fields, so
// the settings must outlive the parser, and parse() writes straight into them. The defaults here
// stand for options that were not given.
struct Settings {
    bool quiet = false, help = false;
    int count = 3;
    // Empty until a value is accepted, which lets the refusal test tell "not stored" from any
    // number.
    std::optional<long long> limit;
    double delay = 0;
    std::string name = "default";
    char mode = 'a';
};

engine::ArgParser describe(Settings& s) {
    engine::ArgParser p;
    p.flag("--quiet", s.quiet, "say less");
    p.integer("--count", "N", s.count, 1, 9, "how many");
    p.integer("--limit", "N", s.limit, -5LL, 5LL, "an optional bound");
    // The line break in the text continues in the help's description column.
    p.decimal("--delay", "SECONDS", s.delay, 0.0, 2.5, "wait this long\nbefore answering");
    p.text("--name", "TEXT", s.name, "a name", true);
    // The word is what the user types and the character is what gets stored: "gamma" gives 'g'.
    // Refusals list the words in this order.
    p.choice("--mode", "NAME", s.mode, {{"alpha", 'a'}, {"beta", 'b'}, {"gamma", 'g'}}, "one of three");
    p.finalFlag("--help", s.help, "show this text");
    p.alias("-h", "--help");
    return p;
}

TEST(ArgParser, ReadsEachKindOfOptionInBothSpellings) {
    Settings s;
    engine::ArgParser p = describe(s);
    std::string error;
    // Mixes "--count=7" with "--delay 0.25". The -5 after --limit is read as its value although it
    // begins with a dash, and it sits on the lower bound, which is allowed.
    ASSERT_TRUE(p.parse({"--quiet", "--count=7", "--limit", "-5", "--delay", "0.25", "--name=", "--mode", "gamma"},
                        error))
        << error;
    EXPECT_TRUE(s.quiet);
    EXPECT_EQ(s.count, 7);
    EXPECT_EQ(s.limit, -5);
    EXPECT_DOUBLE_EQ(s.delay, 0.25);
    EXPECT_EQ(s.name, "");
    EXPECT_EQ(s.mode, 'g');
    EXPECT_TRUE(p.given("--limit"));
    EXPECT_FALSE(p.given("--help"));
}

TEST(ArgParser, TheLastOfRepeatedOptionsWinsAndAFinalFlagStopsTheScan) {
    Settings s;
    engine::ArgParser p = describe(s);
    std::string error;
    // Both "--count x" and "--unknown" would be refused if they were read, so success shows that
    // the scan ended at -h.
    ASSERT_TRUE(p.parse({"--count", "2", "--count", "4", "-h", "--count", "x", "--unknown"}, error)) << error;
    EXPECT_EQ(s.count, 4);
    EXPECT_TRUE(s.help);
    // The alias counts as the option it stands for.
    EXPECT_TRUE(p.given("--help"));
}

TEST(ArgParser, RefusesTheFirstBadArgumentSayingWhatTheOptionTakes) {
    // Numbers must match as a whole, so " 3" and "3.0" fail. Twenty nines exceed a long long and
    // get the ordinary range message. "nan" needs care because its comparisons with both bounds
    // are false.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--count"}, "--count needs a value"},
        {{"--count", "10"}, "--count takes a whole number from 1 to 9, not \"10\""},
        {{"--count", " 3"}, "--count takes a whole number from 1 to 9, not \" 3\""},
        {{"--count", "3.0"}, "--count takes a whole number from 1 to 9, not \"3.0\""},
        {{"--limit", "99999999999999999999"}, "--limit takes a whole number from -5 to 5, not \"99999999999999999999\""},
        {{"--delay", "nan"}, "--delay takes a number from 0 to 2.5, not \"nan\""},
        {{"--delay", "3"}, "--delay takes a number from 0 to 2.5, not \"3\""},
        {{"--mode", "delta"}, "--mode is alpha, beta or gamma, not \"delta\""},
        {{"--quiet=1"}, "--quiet takes no value"},
        {{"--loud"}, "unknown option \"--loud\" (see --help)"},
        {{"-q"}, "unknown option \"-q\" (see --help)"},
        {{"--count", "2", "extra"}, "unexpected argument \"extra\" (see --help)"},
    };
    for (const auto& [args, expected] : cases) {
        // Fresh settings for each case, so that an earlier one cannot leave a value behind.
        Settings s;
        std::string error;
        EXPECT_FALSE(describe(s).parse(args, error)) << args[0];
        EXPECT_EQ(error, expected);
        EXPECT_FALSE(s.limit.has_value()) << "a refused value is not stored";
    }
}

TEST(ArgParser, HelpListsEveryOptionAlignedInOrder) {
    Settings s;
    // Descriptions start 22 characters in, five past the longest entry, "--delay SECONDS". The
    // alias -h has no line. A change to the options in describe() has to be repeated here.
    EXPECT_EQ(describe(s).help(),
              "  --quiet             say less\n"
              "  --count N           how many\n"
              "  --limit N           an optional bound\n"
              "  --delay SECONDS     wait this long\n"
              "                      before answering\n"
              "  --name TEXT         a name\n"
              "  --mode NAME         one of three\n"
              "  --help              show this text\n");
}

}  // namespace
