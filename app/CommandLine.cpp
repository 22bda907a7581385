// Command-line and environment parsing for the game program.
#include "app/CommandLine.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "engine/core/ArgParser.h"

namespace {

// Builds the start-up options in layers: the environment first, then the command line over it,
// then a default data folder if both left it empty. One table of options serves both parsing and
// the help text, so the two cannot drift apart. The asset folder is not defaulted while parsing,
// because finding it takes the program's path, which the arguments leave out; separate functions
// search for it and for the double-density pictures.
constexpr int kSmallestSide = 64, kLargestSide = 8192;

// "WxH", each side a whole number of pixels in range.
std::string readSize(const std::string& text, int& width, int& height) {
    const std::string refusal = "takes WxH with sides from " + std::to_string(kSmallestSide) + " to " +
                                std::to_string(kLargestSide) + ", e.g. 640x960";
    const auto x = text.find('x');
    if (x == std::string::npos) return refusal;
    int w = 0, h = 0;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that is no digit, so the end pointers must match
    // too. "640x960" stops at the x and at the end and passes; "640x960x2" stops at the second x
    // and is refused. A minus sign parses, but the range test refuses it.
    const auto first = std::from_chars(text.data(), text.data() + x, w);
    const auto second = std::from_chars(text.data() + x + 1, end, h);
    if (first.ec != std::errc() || first.ptr != text.data() + x || second.ec != std::errc() || second.ptr != end ||
        w < kSmallestSide || w > kLargestSide || h < kSmallestSide || h > kLargestSide)
        return refusal;
    // Stored only after both sides pass, so a refused size leaves the earlier one in place.
    width = w;
    height = h;
    return {};
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one look the same to callers.
    return v ? v : "";
}

// The folder of the running program: /proc/self/exe, else the path it was started by.
std::filesystem::path programFolder(const std::string& programPath) {
    std::error_code ec;
    // canonical follows the link, so a program started through a symlink still finds the folder of
    // its real file.
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(programPath, ec);
    return exe.parent_path();
}

// The game's options, bound to where parsing stores them.
engine::ArgParser describe(AppOptions& o, bool& verbose, bool& help, bool& version) {
    // The lambdas below hold a reference to o, so the parser must not outlive it; both callers use
    // it up within one expression.
    engine::ArgParser p;
    p.flag("--headless", o.headless,
           "no window and no sound device; virtual clock, 1/60 s a frame\n"
           "(without a script it runs 5 s of game time and ends)");
    p.text("--script", "FILE", o.scriptFile, "drive the game from a script; ends at its end or at 'quit'");
    p.integer("--seed", "N", o.seed, uint64_t{0}, uint64_t{1} << 62, "seed the random source");
    p.text("--data-dir", "DIR", o.dataDir, "where the store lives (default: $XDG_DATA_HOME/lantilo)");
    p.integer("--region", "N", o.region, -2147483647, 2147483647,
              "region number the desktop host reports (default: from the locale)");
    p.value("--size", "WxH", [&o](const std::string& text) { return readSize(text, o.width, o.height); },
            "view size in pixels (default 640x960)");
    p.text("--screenshot", "FILE", o.screenshotFile, "at the end, write the last frame as PNG");
    p.value(
        "--renderer", "MODE",
        [&o](const std::string& text) {
            // An unknown mode leaves o.renderer as it was, and the returned text is the refusal;
            // empty text means accepted.
            const auto mode = engine::parseRendererMode(text);
            if (mode) o.renderer = *mode;
            return mode ? std::string() : std::string("takes auto, gpu or software");
        },
        "what draws the window: auto (the GPU, unless its GL would draw on the\n"
        "CPU), gpu (SDL's accelerated renderer) or software (SDL's own)");
    p.flag("--verbose", verbose, "log routine steps too, not only warnings and errors");
    p.finalFlag("--help", help, "show this text");
    p.alias("-h", "--help");
    p.finalFlag("--version", version, "print the version");
    return p;
}

}  // namespace

std::string CommandLine::usage() {
    // Nothing is parsed here: these variables exist because describe needs something to bind to.
    AppOptions scratch;
    bool verbose = false, help = false, version = false;
    return "Usage: lantilo [options]\n"
           "  (no options)        open the window (640x960) and play\n" +
           describe(scratch, verbose, help, version).help() +
           "Script lines: wait SECONDS | tap X Y | press NAME | reward | screenshot FILE |\n"
           "              dump FILE | quit   (design coordinates, origin bottom-left)\n"
           "Environment: LANTILO_TIME_URL (time service, http or https), LANTILO_DATA_DIR,\n"
           "             LANTILO_RES_DIR, LANTILO_LOG (debug, info, warning or error).\n";
}

std::string CommandLine::defaultDataDir() {
    std::string xdg = env("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg + "/lantilo";
    std::string home = env("HOME");
    // Without HOME the folder is relative to the current directory.
    if (home.empty()) return "lantilo-data";
    return home + "/.local/share/lantilo";
}

std::string CommandLine::defaultResDir(const std::string& programPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = programFolder(programPath);
    // The first folder holding loading.png wins. For /opt/bin/lantilo these are /opt/bin/res,
    // /opt/share/lantilo/res and /opt/res. A res/ with only 2x/ in it is passed over.
    for (const fs::path& candidate : {dir / "res", dir / "../share/lantilo/res", dir / "../res"}) {
        if (fs::exists(candidate / "loading.png", ec)) return fs::weakly_canonical(candidate, ec).string();
    }
    return LANTILO_SOURCE_RES_DIR;
}

std::string CommandLine::doubleDensityRoot(const std::string& programPath,
                                           const std::string& resDir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // No extra root is needed when resDir has its own set.
    if (fs::exists(fs::path(resDir) / "2x" / "manifest.json", ec)) return "";
    const fs::path beside = programFolder(programPath) / "res";
    // Returns the folder above 2x/, since it becomes a search path of its own.
    return fs::exists(beside / "2x" / "manifest.json", ec) ? beside.string() : "";
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine cl;
    AppOptions& o = cl.options;
    o.dataDir = env("LANTILO_DATA_DIR");
    o.resDir = env("LANTILO_RES_DIR");
    o.timeUrl = env("LANTILO_TIME_URL");

    const std::string levelName = env("LANTILO_LOG");
    if (!levelName.empty()) {
        const auto level = engine::logLevelNamed(levelName);
        if (!level) {
            // Returns before the arguments are read, so a bad level is reported even with --help.
            cl.action = Action::Error;
            cl.error = "LANTILO_LOG is debug, info, warning or error, not \"" + levelName + "\"";
            return cl;
        }
        o.logLevel = *level;
    }

    bool verbose = false, help = false, version = false;
    if (!describe(o, verbose, help, version).parse(args, cl.error)) {
        cl.action = Action::Error;
        return cl;
    }
    // Applied after the environment, so --verbose wins over LANTILO_LOG=error.
    if (verbose) o.logLevel = engine::LogLevel::Debug;
    // Help wins when both flags are set; with neither, action stays Run.
    if (help) {
        cl.action = Action::Help;
    } else if (version) {
        cl.action = Action::Version;
    }
    // Must come after parsing, or the default could not be told from a folder that was asked for.
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    return cl;
}
