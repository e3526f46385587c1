#pragma once
// How zorvactl prints what the client knows. Pure functions.

#include <string>
#include <string_view>

#include "client/core/ClientStatus.h"

namespace zorva {

// "playing", "paused", "stopped", or the number for anything else.
std::string PlayStateName(std::int32_t playState);

// One "field: value" line per status field, in record order.
std::string FormatStatusLines(const ClientStatus& status);

// One JSON object on one line; keys are the field names, texts UTF-8.
std::string FormatStatusJson(const ClientStatus& status);

// One line for `watch`: state, #index/length, elapsed/total, artist - title.
std::string FormatStatusSummary(const ClientStatus& status);

// A JSON string literal with its quotes.
std::string JsonString(std::string_view utf8);

// Whether `search` occurs in `entry`, without regard to case; an empty
// search matches everything.
bool EntryMatches(std::u16string_view entry, std::u16string_view search);

}  // namespace zorva
