/*
 * Formats a duration as minutes and seconds, adding hours only when there is at least one.
 */
#include "player/TimeText.h"

#include <cstdint>
#include <cstdio>

namespace zorva {

std::string FormatDuration(std::chrono::milliseconds duration) {
    // duration_cast truncates, so 59,999 ms is 59 s and prints "0:59". 3,725,000 ms is 3725 s,
    // which prints "1:02:05".
    const std::int64_t seconds =
        duration > std::chrono::milliseconds{0}
            ? std::chrono::duration_cast<std::chrono::seconds>(duration).count()
            : 0;
    const std::int64_t hours = seconds / 3600;
    // The modulo only matters when hours are shown, because without hours the total is under 3600
    // s.
    const std::int64_t minutes = seconds / 60 % 60;
    char text[32];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                      static_cast<long long>(minutes), static_cast<long long>(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes),
                      static_cast<long long>(seconds % 60));
    return text;
}

}  // namespace zorva
