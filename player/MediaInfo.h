#pragma once
// What TagLib can tell about one audio file. Any thread.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zorva {

struct MediaInfo {
    bool readable = false;  // TagLib could open the file
    std::string title;      // UTF-8, empty when the tag is absent
    std::string artist;
    std::string album;
    std::chrono::milliseconds length{0};
    int bitrateKbps = 0;
    int sampleRateHz = 0;
    int channels = 0;
};

MediaInfo ReadMediaInfo(const std::string& path);

// One metadata field ("TITLE", "ARTIST" or "ALBUM", any case) of a readable
// file: its value, empty when the tag is absent. nullopt for an unreadable
// file or another key.
std::optional<std::string> MetadataField(const MediaInfo& info, std::string_view key);
// The same, read from the file now.
std::optional<std::string> ReadMetadataField(const std::string& path, std::string_view key);

}  // namespace zorva
