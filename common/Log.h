#pragma once
// A voice for the Qt-free layers: one line when something fails that a
// contract answers only with false or a default. A program routes the lines
// to its own logging (the Qt programs to the category "zorva.common");
// without that, warnings go to standard error and the rest is dropped.
// Any thread; one copy per process (a shared library), so the player host
// and its plug-ins share the route.

#include <string_view>

namespace zorva {

enum class LogLevel { Debug, Info, Warning };

using LogSink = void (*)(LogLevel level, std::string_view line);

// Replaces the route (nullptr: the default). A function, not a closure, so
// it outlives whoever set it as long as its library stays loaded.
void SetLogSink(LogSink sink);

void Log(LogLevel level, std::string_view line);

inline void LogWarning(std::string_view line) {
    Log(LogLevel::Warning, line);
}

inline void LogDebug(std::string_view line) {
    Log(LogLevel::Debug, line);
}

}  // namespace zorva
