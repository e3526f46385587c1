/*
 * Formats a ClientStatus as field lines, a one-line JSON object or a one-line `watch` summary, and
 * compares playlist entries without regard to case. The FIELDS table drives both the line and JSON
 * forms, so they share field names and order. Case folding handles ASCII by arithmetic and other
 * UTF-16 code units through a lazily built UTF-8 locale.
 */
#include "tools/zorvactl/CtlFormat.h"

#include <cstdio>
#include <cwctype>
#include <locale>

#include "protocol/AnsiText.h"

namespace zorva {

namespace {

// Exactly one of the two member pointers is set in each row; the formatters test `number` and
// otherwise read through `text`.
struct Field {
    const char* name;
    std::int32_t ClientStatus::*number;
    std::u16string ClientStatus::*text;
};

// Record order.
constexpr Field FIELDS[] = {
    {"sampleRate", &ClientStatus::sampleRate, nullptr},
    {"bitrate", &ClientStatus::bitrate, nullptr},
    {"channels", &ClientStatus::channels, nullptr},
    {"trackLength", &ClientStatus::trackLength, nullptr},
    {"position", &ClientStatus::position, nullptr},
    {"playlistLength", &ClientStatus::playlistLength, nullptr},
    {"playlistIndex", &ClientStatus::playlistIndex, nullptr},
    {"playState", &ClientStatus::playState, nullptr},
    {"shuffle", &ClientStatus::shuffle, nullptr},
    {"repeat", &ClientStatus::repeat, nullptr},
    {"volume", &ClientStatus::volume, nullptr},
    {"title", nullptr, &ClientStatus::title},
    {"artist", nullptr, &ClientStatus::artist},
    {"fileName", nullptr, &ClientStatus::fileName},
};

std::string Clock(std::int32_t seconds) {
    char text[32];
    if (seconds < 0) {
        return "-:--";
    }
    // Minutes are not wrapped into hours: 125 gives "2:05" and 3725 gives "62:05"; a negative time
    // gives "-:--".
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

char16_t Lower(char16_t c) {
    // ASCII is lowered by arithmetic, independent of any locale.
    if (c < 0x80) {
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    // Beyond ASCII the C library's wide tables know the cases.
    static const std::locale utf8 = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (...) {
            return std::locale::classic();
        }
    }();
    const wchar_t lower =
        std::use_facet<std::ctype<wchar_t>>(utf8).tolower(static_cast<wchar_t>(c));
    // A result above 0xFFFF does not fit a char16_t, so the code unit is kept unchanged.
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

// Lowers code unit by code unit, so the length never changes and each surrogate is passed to the
// locale on its own.
std::u16string Lower(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower) {
        c = Lower(c);
    }
    return lower;
}

}  // namespace

std::string PlayStateName(std::int32_t playState) {
    switch (playState) {
        case 1:
            return "playing";
        case 3:
            return "paused";
        case 0:
            return "stopped";
        default:
            // e.g. a state of 2 gives "2".
            return std::to_string(playState);
    }
}

std::string FormatStatusLines(const ClientStatus& status) {
    std::string out;
    for (const Field& field : FIELDS) {
        out += field.name;
        out += ": ";
        if (field.number) {
            out += std::to_string(status.*field.number);
            // Only playState gets its name appended, as in "playState: 1 (playing)".
            if (field.number == &ClientStatus::playState) {
                out += " (" + PlayStateName(status.playState) + ")";
            }
        } else {
            out += Utf16ToUtf8(status.*field.text);
        }
        out += '\n';
    }
    return out;
}

std::string FormatStatusJson(const ClientStatus& status) {
    std::string out = "{";
    for (const Field& field : FIELDS) {
        // The output starts as "{", so a size above 1 means a field was already written and needs
        // a comma first.
        if (out.size() > 1) {
            out += ",";
        }
        out += JsonString(field.name) + ":";
        // Numbers are written raw, with no play-state name as in the line form.
        out += field.number ? std::to_string(status.*field.number)
                            : JsonString(Utf16ToUtf8(status.*field.text));
    }
    return out + "}";
}

std::string FormatStatusSummary(const ClientStatus& status) {
    // 0-based like `playlist` and `jump`.
    std::string line = "[" + PlayStateName(status.playState) + "] #" +
                       std::to_string(status.playlistIndex) + "/" +
                       std::to_string(status.playlistLength) + " " + Clock(status.position) + "/" +
                       Clock(status.trackLength) + " ";
    if (!status.artist.empty()) {
        line += Utf16ToUtf8(status.artist) + " - ";
    }
    // Without a title, the file name is shown instead.
    line += Utf16ToUtf8(status.title.empty() ? status.fileName : status.title);
    return line;
}

std::string JsonString(std::string_view utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool EntryMatches(std::u16string_view entry, std::u16string_view search) {
    // Both sides are lowered the same way before the substring search; an empty search is found at
    // position 0.
    return Lower(entry).find(Lower(search)) != std::u16string::npos;
}

}  // namespace zorva
