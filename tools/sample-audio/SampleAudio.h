#pragma once
// Real audio files for tests and demos: short PCM WAV sines, optionally
// tagged through TagLib. Any thread; no shared state.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorva {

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

// Writes an Ogg Vorbis file holding a sine, with Vorbis comments for the
// tags given; false on failure.
bool WriteOggVorbis(const std::string& path, const WavTags& tags, const WavFormat& format = {});

// WriteWav plus a RIFF LIST/INFO chunk holding `fields` ({"INAM", bytes},
// {"IART", bytes}) byte for byte, in whatever encoding the bytes are.
bool WriteWavWithRawInfo(const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& fields,
                         const WavFormat& format = {});

// A short MPEG audio file (silent frames TagLib can measure) ending in an
// ID3v1 tag whose title and artist are the given bytes, cut to 30.
bool WriteMp3WithRawId3v1(const std::string& path, const std::string& title,
                          const std::string& artist);

// Reads a tag back through TagLib::FileRef ("" when absent or unreadable).
std::string ReadTitle(const std::string& path);
std::string ReadArtist(const std::string& path);

}  // namespace zorva
