// Command-line and environment parsing for the game program.
#include "app/CommandLine.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!parseInt(s.substr(0, x), 64, 8192, a) || !parseInt(s.substr(x + 1), 64, 8192, b)) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

std::string CommandLine::usage() {
    return "Usage: lantilo [options]\n"
           "  (no options)        open the window (640x960) and play\n"
           "  --headless          no window and no sound device; virtual clock, 1/60 s a frame\n"
           "                      (without a script it runs 5 s of game time and ends)\n"
           "  --script FILE       drive the game from a script; ends at its end or at 'quit'\n"
           "  --seed N            seed the random source\n"
           "  --data-dir DIR      where the store lives (default: $XDG_DATA_HOME/lantilo)\n"
           "  --region N          region number the desktop host reports (default: from the locale)\n"
           "  --size WxH          view size in pixels (default 640x960)\n"
           "  --screenshot FILE   at the end, write the last frame as PNG\n"
           "  --help, --version\n"
           "Script lines: wait SECONDS | tap X Y | press NAME | reward | screenshot FILE |\n"
           "              dump FILE | quit   (design coordinates, origin bottom-left)\n"
           "Environment: LANTILO_TIME_URL (time service, http or https), LANTILO_DATA_DIR,\n"
           "             LANTILO_RES_DIR.\n";
}

std::string CommandLine::defaultDataDir() {
    std::string xdg = env("XDG_DATA_HOME");
    if (!xdg.empty()) return xdg + "/lantilo";
    std::string home = env("HOME");
    if (home.empty()) return "lantilo-data";
    return home + "/.local/share/lantilo";
}

std::string CommandLine::defaultResDir(const std::string& programPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(programPath, ec);
    fs::path dir = exe.parent_path();
    for (const fs::path& candidate : {dir / "res", dir / "../share/lantilo/res", dir / "../res"}) {
        if (fs::exists(candidate / "loading.png", ec)) return fs::weakly_canonical(candidate, ec).string();
    }
    return LANTILO_SOURCE_RES_DIR;
}

CommandLine CommandLine::parse(const std::vector<std::string>& args) {
    CommandLine cl;
    AppOptions& o = cl.options;
    o.dataDir = env("LANTILO_DATA_DIR");
    o.resDir = env("LANTILO_RES_DIR");
    o.timeUrl = env("LANTILO_TIME_URL");

    auto fail = [&cl](const std::string& why) {
        cl.action = Action::Error;
        cl.error = why;
        return cl;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            cl.action = Action::Help;
            return cl;
        } else if (a == "--version") {
            cl.action = Action::Version;
            return cl;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return fail("--script needs a file");
        } else if (a == "--seed") {
            long long n = 0;
            if (!value(v) || !parseInt(v, 0, (1LL << 62), n)) return fail("--seed needs a non-negative integer");
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (a == "--region") {
            long long n = 0;
            if (!value(v) || !parseInt(v, -2147483647LL, 2147483647LL, n)) return fail("--region needs an integer");
            o.region = static_cast<int>(n);
        } else if (a == "--size") {
            if (!value(v) || !parseSize(v, o.width, o.height)) return fail("--size needs WxH, e.g. 640x960");
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return fail("--screenshot needs a file");
        } else {
            return fail("unknown option '" + a + "' (try --help)");
        }
    }
    if (o.dataDir.empty()) o.dataDir = defaultDataDir();
    return cl;
}
