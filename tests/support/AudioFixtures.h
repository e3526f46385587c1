#pragma once
// Real audio files for tests and demos: short PCM WAV sines, optionally
// tagged through TagLib. Any thread; no shared state.

#include <optional>
#include <string>

namespace zorva::test {

struct WavFormat {
    int milliseconds = 1000;
    int sampleRate = 8000;
    int channels = 1;  // 1 or 2
    double frequency = 440.0;
};

enum class WavTagKind {
    Id3v2,  // an "id3 " chunk
    Info,   // a RIFF LIST/INFO chunk
    Both,
};

struct WavTags {
    std::optional<std::string> title;   // UTF-8
    std::optional<std::string> artist;  // UTF-8
    std::optional<std::string> album;   // UTF-8
    WavTagKind kind = WavTagKind::Id3v2;
};

// Writes a 16-bit PCM WAV file holding a sine; false on failure.
bool WriteWav(const std::string& path, const WavFormat& format = {});

// Adds the given tags to an existing WAV file; false on failure.
bool TagWav(const std::string& path, const WavTags& tags);

// WriteWav, then TagWav when any tag is given.
bool WriteTaggedWav(const std::string& path, const WavTags& tags, const WavFormat& format = {});

// Reads a tag back through TagLib::FileRef ("" when absent or unreadable).
std::string ReadTitle(const std::string& path);
std::string ReadArtist(const std::string& path);

}  // namespace zorva::test
