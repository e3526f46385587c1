#include "common/Log.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace zorva {
namespace {

void ToStandardError(LogLevel level, std::string_view line) {
    if (level != LogLevel::Warning)
        return;
    // One write, so lines of several threads do not interleave.
    const std::string whole = "zorva: " + std::string(line) + "\n";
    std::fwrite(whole.data(), 1, whole.size(), stderr);
}

std::atomic<LogSink> sink{&ToStandardError};

}  // namespace

void SetLogSink(LogSink replacement) {
    sink.store(replacement ? replacement : &ToStandardError);
}

void Log(LogLevel level, std::string_view line) {
    sink.load()(level, line);
}

}  // namespace zorva
