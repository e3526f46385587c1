#include "player/MediaInfo.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/infotag.h>
#include <taglib/tag.h>
#include <taglib/wavfile.h>

#include <algorithm>
#include <cctype>

#include "player/TagFileStream.h"
#include "player/TagText.h"

namespace zorva {

namespace {

void FillMissing(MediaInfo& info, const TagLib::Tag& tag) {
    if (info.title.empty())
        info.title = tag.title().to8Bit(true);
    if (info.artist.empty())
        info.artist = tag.artist().to8Bit(true);
    if (info.album.empty())
        info.album = tag.album().to8Bit(true);
}

}  // namespace

MediaInfo ReadMediaInfo(const std::string& path) {
    InstallTagTextDecoders();
    MediaInfo info;
    // The fast style: the length from the header where it says it, no
    // scan of the audio; the names need the tags only. Read through a
    // window of the file, not piece by piece.
    TagFileStream stream(path);
    if (!stream.isOpen())
        return info;
    TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Fast);
    const TagLib::AudioProperties* audio = file.isNull() ? nullptr : file.audioProperties();
    // TagLib opens nearly anything with a known extension; no sample rate
    // means it found no audio in it.
    if (!audio || audio->sampleRate() <= 0)
        return info;
    info.readable = true;
    info.length = std::chrono::milliseconds{audio->lengthInMilliseconds()};
    info.bitrateKbps = audio->bitrate();
    info.sampleRateHz = audio->sampleRate();
    info.channels = audio->channels();
    if (const TagLib::Tag* tag = file.tag())
        FillMissing(info, *tag);
    // A WAV file's tag() is its ID3v2 tag only; the RIFF INFO chunk is
    // where many programs put the names.
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file.file()); wav && wav->hasInfoTag())
        FillMissing(info, *wav->InfoTag());
    return info;
}

std::optional<std::string> MetadataField(const MediaInfo& info, std::string_view key) {
    std::string upper(key);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!info.readable)
        return std::nullopt;
    if (upper == "TITLE")
        return info.title;
    if (upper == "ARTIST")
        return info.artist;
    if (upper == "ALBUM")
        return info.album;
    return std::nullopt;
}

std::optional<std::string> ReadMetadataField(const std::string& path, std::string_view key) {
    return MetadataField(ReadMediaInfo(path), key);
}

}  // namespace zorva
