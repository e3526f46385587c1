/*
 * Builds small real audio files for tests and demos and reads tags back from them. WriteWav
 * assembles a 44-byte PCM header and a sine in memory, then writes everything in one go.
 * WriteTaggedWav and WriteWavWithRawInfo start from a file WriteWav has written and then add tags,
 * either through TagWav and TagLib or through an INFO chunk appended by hand. WriteOggVorbis
 * encodes with libsndfile and closes the file before TagLib reopens it for comments. ReadTitle and
 * ReadArtist share one reader that tries the generic tag first and a WAV file's INFO tag second.
 */
#include "tools/sample-audio/SampleAudio.h"

#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/tag.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

namespace zorva {
namespace {

// Low byte first, as RIFF stores its fields: 0x1234 becomes 34 12.
void PutU16(std::vector<char>& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::vector<char>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Copies exactly four bytes, the length of a RIFF chunk id, so id must hold at least four chars.
void PutTag(const char* id, std::vector<char>& out) {
    out.insert(out.end(), id, id + 4);
}

TagLib::String Utf8(const std::string& text) {
    return TagLib::String(text, TagLib::String::UTF8);
}

// Sets only the fields that are given, so an absent field leaves whatever the tag already holds.
void Apply(TagLib::Tag& tag, const WavTags& tags) {
    if (tags.title)
        tag.setTitle(Utf8(*tags.title));
    if (tags.artist)
        tag.setArtist(Utf8(*tags.artist));
    if (tags.album)
        tag.setAlbum(Utf8(*tags.album));
}

}  // namespace

// Returns false without touching the file for a channel count outside 1 to 2, a rate of zero or
// less, or a negative length.
bool WriteWav(const std::string& path, const WavFormat& format) {
    if (format.channels < 1 || format.channels > 2 || format.sampleRate <= 0 ||
        format.milliseconds < 0)
        return false;
    // Frames are rate × ms / 1000, computed in 64 bits and truncated. The default 8000 Hz × 1000
    // ms gives 8000 frames; mono gives a block of 2 bytes and 16000 data bytes.
    const auto frames =
        static_cast<std::uint32_t>(std::int64_t{format.sampleRate} * format.milliseconds / 1000);
    const std::uint32_t blockAlign = 2u * static_cast<std::uint32_t>(format.channels);
    const std::uint32_t dataBytes = frames * blockAlign;

    std::vector<char> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag("RIFF", bytes);
    // The RIFF size counts everything after its own 8-byte header: the 36 remaining header bytes
    // plus the data. That is 16036 for the default, so the file is 16044 bytes.
    PutU32(bytes, 36 + dataBytes);
    PutTag("WAVE", bytes);
    PutTag("fmt ", bytes);
    PutU32(bytes, 16);
    PutU16(bytes, 1);  // PCM
    PutU16(bytes, static_cast<std::uint16_t>(format.channels));
    PutU32(bytes, static_cast<std::uint32_t>(format.sampleRate));
    // Byte rate is rate × block size, 16000 for the default.
    PutU32(bytes, static_cast<std::uint32_t>(format.sampleRate) * blockAlign);
    PutU16(bytes, static_cast<std::uint16_t>(blockAlign));
    PutU16(bytes, 16);
    PutTag("data", bytes);
    PutU32(bytes, dataBytes);
    // Phase advance per frame in radians, so frame i holds sin(2π·frequency·i/rate).
    const double step = 2.0 * std::numbers::pi * format.frequency / format.sampleRate;
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Peak amplitude is 8000 of the 16-bit range. The same sample goes to each channel,
        // interleaved frame by frame.
        const auto sample = static_cast<std::int16_t>(std::lround(std::sin(step * i) * 8000.0));
        for (int c = 0; c < format.channels; ++c)
            PutU16(bytes, static_cast<std::uint16_t>(sample));
    }

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // False if open, write or flush failed, since a stream that failed to open also fails every
    // later write.
    return static_cast<bool>(out.flush());
}

// Fills only the chosen tag kind and passes only that kind to save. For Both it fills both tags
// and saves with AllTags.
bool TagWav(const std::string& path, const WavTags& tags) {
    TagLib::RIFF::WAV::File file(path.c_str());
    if (!file.isValid())
        return false;
    TagLib::RIFF::WAV::File::TagTypes types = TagLib::RIFF::WAV::File::AllTags;
    if (tags.kind == WavTagKind::Id3v2) {
        Apply(*file.ID3v2Tag(), tags);
        types = TagLib::RIFF::WAV::File::ID3v2;
    } else if (tags.kind == WavTagKind::Info) {
        Apply(*file.InfoTag(), tags);
        types = TagLib::RIFF::WAV::File::Info;
    } else {
        Apply(*file.ID3v2Tag(), tags);
        Apply(*file.InfoTag(), tags);
    }
    return file.save(types);
}

bool WriteTaggedWav(const std::string& path, const WavTags& tags, const WavFormat& format) {
    if (!WriteWav(path, format))
        return false;
    // With no field given the file stays untagged rather than getting an empty tag.
    if (!tags.title && !tags.artist && !tags.album)
        return true;
    return TagWav(path, tags);
}

bool WriteOggVorbis(const std::string& path, const WavTags& tags, const WavFormat& format) {
    SF_INFO info{};
    info.samplerate = format.sampleRate;
    info.channels = format.channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    // For writing, libsndfile takes its rate, channels and Ogg/Vorbis format from info.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames =
        static_cast<std::size_t>(std::int64_t{format.sampleRate} * format.milliseconds / 1000);
    // Interleaved float frames at a quarter of full scale, with every channel holding the same
    // value.
    std::vector<float> samples(frames * static_cast<std::size_t>(format.channels));
    const double step = 2.0 * std::numbers::pi * format.frequency / format.sampleRate;
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < format.channels; ++c)
            samples[i * static_cast<std::size_t>(format.channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(0.25 * std::sin(step * static_cast<double>(i)));
    }
    // Success needs every frame written. sf_close runs either way, and only after it does TagLib
    // reopen the file.
    const bool written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames)) ==
                         static_cast<sf_count_t>(frames);
    sf_close(file);
    if (!written)
        return false;
    if (!tags.title && !tags.artist && !tags.album)
        return true;
    TagLib::Ogg::Vorbis::File vorbis(path.c_str());
    if (!vorbis.isValid() || !vorbis.tag())
        return false;
    Apply(*vorbis.tag(), tags);
    return vorbis.save();
}

bool WriteWavWithRawInfo(const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& fields,
                         const WavFormat& format) {
    if (!WriteWav(path, format))
        return false;
    // The INFO list body: its type tag followed by one subchunk per field.
    std::vector<char> list;
    PutTag("INFO", list);
    for (const auto& [id, bytes] : fields) {
        // Any id that is not four bytes long returns false after WriteWav has already written the
        // plain file.
        if (id.size() != 4)
            return false;
        PutTag(id.c_str(), list);
        // Each value gets a terminating NUL that is counted in its size. An odd size gets one
        // uncounted pad byte, so "ab" has size 3 and takes 4 bytes.
        const std::string value = bytes + '\0';
        PutU32(list, static_cast<std::uint32_t>(value.size()));
        list.insert(list.end(), value.begin(), value.end());
        if (value.size() % 2 != 0)
            list.push_back('\0');
    }
    std::vector<char> chunk;
    PutTag("LIST", chunk);
    PutU32(chunk, static_cast<std::uint32_t>(list.size()));
    chunk.insert(chunk.end(), list.begin(), list.end());

    // Opened at the end, so tellp gives the current file size, 44 plus the data bytes.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::ate);
    const auto size = static_cast<std::uint32_t>(file.tellp());
    file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    std::vector<char> riffSize;
    // The RIFF size at offset 4 grows to cover the appended LIST chunk: the new file size minus
    // the 8-byte RIFF header.
    PutU32(riffSize, size + static_cast<std::uint32_t>(chunk.size()) - 8);
    file.seekp(4);
    file.write(riffSize.data(), 4);
    return static_cast<bool>(file.flush());
}

bool WriteMp3WithRawId3v1(const std::string& path, const std::string& title,
                          const std::string& artist) {
    // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, stereo: 417-byte frames.
    constexpr int FRAME_BYTES = 417;
    // 40 frames of 417 bytes, each with the same 4-byte header and a zero payload, make 16680
    // bytes before the 128-byte tag.
    constexpr int FRAMES = 40;
    std::vector<char> bytes;
    for (int i = 0; i < FRAMES; ++i) {
        const char header[4] = {'\xFF', '\xFB', '\x90', '\x00'};
        bytes.insert(bytes.end(), header, header + 4);
        bytes.insert(bytes.end(), FRAME_BYTES - 4, '\0');
    }
    // ID3v1 layout: "TAG" at 0, a 30-byte title at 3 and a 30-byte artist at 33, with unused bytes
    // left NUL. Each replace swaps in exactly as many chars as it removes, so the tag stays 128
    // bytes.
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, std::min<std::size_t>(title.size(), 30), title.substr(0, 30));
    tag.replace(33, std::min<std::size_t>(artist.size(), 30), artist.substr(0, 30));
    tag[127] = '\xFF';  // no genre
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

namespace {

// FileRef's tag of a WAV file is its ID3v2 tag only; the INFO chunk next.
std::string ReadTag(const std::string& path, TagLib::String (TagLib::Tag::*field)() const) {
    TagLib::FileRef file(path.c_str());
    if (file.isNull())
        return {};
    // to8Bit(true) yields UTF-8. The member pointer selects title or artist, so both readers share
    // this path.
    std::string value = file.tag() ? (file.tag()->*field)().to8Bit(true) : std::string();
    auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file.file());
    // The INFO tag is read only when the first answer is empty, so a WAV holding both tags reports
    // its ID3v2 value.
    if (value.empty() && wav && wav->hasInfoTag())
        value = (wav->InfoTag()->*field)().to8Bit(true);
    return value;
}

}  // namespace

std::string ReadTitle(const std::string& path) {
    return ReadTag(path, &TagLib::Tag::title);
}

std::string ReadArtist(const std::string& path) {
    return ReadTag(path, &TagLib::Tag::artist);
}

}  // namespace zorva
