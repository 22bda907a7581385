// The engine log: formats a message, folds it into one line and hands it to the sink.
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {

namespace {

std::mutex g_logMutex;
std::function<void(const std::string&)> g_sink;

std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

}  // namespace

void log(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (needed > 0) {
        text.resize(static_cast<size_t>(needed) + 1);
        std::vsnprintf(text.data(), text.size(), fmt, args);
        text.resize(static_cast<size_t>(needed));
    }
    va_end(args);
    logLine(text);
}

void logLine(const std::string& line) {
    const std::string text = oneLine(line);
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_sink) {
        g_sink(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
}

void setLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_sink = std::move(sink);
}

}  // namespace engine
