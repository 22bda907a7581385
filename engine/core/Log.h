// The engine log: one line per message at a level, to standard error (or a sink set by a test).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine {

// Debug: routine steps; info: routine events worth a trace; warning: something was ignored or
// replaced and play goes on; error: something the game needed failed.
enum class LogLevel { Debug, Info, Warning, Error };

// printf-style; the message becomes one line. Messages below the log level are dropped.
void log(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void logDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The lowest level written; warnings and errors only until set.
void setLogLevel(LogLevel level);
LogLevel logLevel();
// "debug", "info", "warning" or "error"; nothing for any other word.
std::optional<LogLevel> logLevelNamed(const std::string& name);

// Replaces the output (null restores standard error).
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
