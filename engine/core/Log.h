// The engine log: one line per message, to standard error (or a sink set by a test).
#pragma once

#include <functional>
#include <string>

namespace engine {

// printf-style; the message becomes one line.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);
// Replaces the output (null restores standard error).
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
