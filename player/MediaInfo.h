#pragma once
// What TagLib can tell about one audio file. Any thread; no shared state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorva {

struct MediaInfo {
    bool readable = false;  // TagLib could open the file
    std::string title;      // UTF-8, empty when the tag is absent
    std::string artist;
    std::string album;
    std::int64_t lengthMs = 0;
    int bitrateKbps = 0;
    int sampleRateHz = 0;
    int channels = 0;
};

MediaInfo ReadMediaInfo(const std::string& path);

// One metadata field ("TITLE", "ARTIST" or "ALBUM", any case), read from the
// file now; nullopt when the file lacks it or cannot be read.
std::optional<std::string> ReadMetadataField(const std::string& path, std::string_view key);

}  // namespace zorva
