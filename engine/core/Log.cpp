// The engine log: drops messages below the level, formats the rest, folds each into one line and
// hands it to the sink.
#include "engine/core/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

// Every logging call ends in write, which tests the level before formatting anything. What passes
// is formatted into a string sized to fit, folded to one line and delivered under g_logMutex, so
// lines from different threads don't mix. The same mutex guards g_sink, so a sink must not log or
// replace itself while it is being called.
std::mutex g_logMutex;
std::function<void(const std::string&)> g_sink;
std::atomic<LogLevel> g_level{LogLevel::Warning};

std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // Inner breaks become spaces one for one: "a\r\nb\n" comes out as a and b with two spaces
    // between.
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

void write(LogLevel level, const char* fmt, va_list args) {
    if (level < g_level.load(std::memory_order_relaxed)) return;
    // The measuring pass uses up its argument list, so it gets a copy and args stays fresh for the
    // real pass.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        // vsnprintf's count leaves out the terminator it writes: 5 characters need a buffer of 6,
        // trimmed back to 5 afterwards.
        text.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, args);
        text.resize(static_cast<size_t>(needed));
    }
    text = oneLine(std::move(text));
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_sink) {
        g_sink(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
}

}  // namespace

// va_start must run in the variadic function itself, hence a macro; it needs a last parameter
// named fmt.
#define LANTILO_LOG_AT(level)    \
    va_list args;                \
    va_start(args, fmt);         \
    write(level, fmt, args);     \
    va_end(args)

void log(LogLevel level, const char* fmt, ...) { LANTILO_LOG_AT(level); }
void logDebug(const char* fmt, ...) { LANTILO_LOG_AT(LogLevel::Debug); }
void logInfo(const char* fmt, ...) { LANTILO_LOG_AT(LogLevel::Info); }
void logWarning(const char* fmt, ...) { LANTILO_LOG_AT(LogLevel::Warning); }
void logError(const char* fmt, ...) { LANTILO_LOG_AT(LogLevel::Error); }

#undef LANTILO_LOG_AT

void setLogLevel(LogLevel level) { g_level.store(level, std::memory_order_relaxed); }

LogLevel logLevel() { return g_level.load(std::memory_order_relaxed); }

std::optional<LogLevel> logLevelNamed(const std::string& name) {
    if (name == "debug") return LogLevel::Debug;
    if (name == "info") return LogLevel::Info;
    if (name == "warning") return LogLevel::Warning;
    if (name == "error") return LogLevel::Error;
    return std::nullopt;
}

void setLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_sink = std::move(sink);
}

}  // namespace engine
