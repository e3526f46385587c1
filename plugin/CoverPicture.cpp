/*
 * Finds a cover picture for an audio file and returns it as a web reply. CoverCache::For tries the
 * picture embedded in the file's tags first, then cover.jpg or folder.jpg beside the file, and
 * otherwise the neutral SVG page file. FittedPicture passes small JPEG or PNG bytes through
 * unchanged and re-encodes anything else, or anything larger, as a JPEG within COVER_SIZE. Results
 * are cached by file name and modification time, most recent first. FindFileByAnsiName maps a
 * windows-1252 path, in which '?' marks lost characters, back to a real file.
 */
#include "plugin/CoverPicture.h"

#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <array>
#include <cctype>

#include "protocol/AnsiText.h"
#include "web/WebPage.h"

namespace zorva {

namespace {

constexpr std::array<const char*, 2> FOLDER_PICTURES{"cover.jpg", "folder.jpg"};
// A folder picture larger than this is not read.
constexpr std::uintmax_t MAX_PICTURE_FILE = 32u * 1024 * 1024;

std::string Bytes(const TagLib::ByteVector& data) {
    return std::string(data.data(), data.size());
}

std::string FromId3v2(TagLib::ID3v2::Tag* tag) {
    if (!tag)
        return {};
    std::string any;
    // The first front cover is returned at once. Failing that, the first picture seen is returned,
    // and the result is empty when the tag has no pictures.
    for (TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
        const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (!picture)
            continue;
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            return Bytes(picture->picture());
        if (any.empty())
            any = Bytes(picture->picture());
    }
    return any;
}

std::string FromFlacPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
    std::string any;
    // Same rule as FromId3v2: a front cover at once, else the first picture.
    for (const TagLib::FLAC::Picture* picture : pictures) {
        if (picture->type() == TagLib::FLAC::Picture::FrontCover)
            return Bytes(picture->data());
        if (any.empty())
            any = Bytes(picture->data());
    }
    return any;
}

std::string FromXiph(TagLib::Ogg::XiphComment* comment) {
    return comment ? FromFlacPictures(comment->pictureList()) : std::string{};
}

std::string FromMp4(TagLib::MP4::Tag* tag) {
    if (!tag || !tag->contains("covr"))
        return {};
    const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
    // Only the first cover art item is taken, whatever it shows.
    return covers.isEmpty() ? std::string{} : Bytes(covers.front().data());
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// cover.jpg, else folder.jpg, in the file's folder, whatever their case.
std::string FolderPicture(const std::filesystem::path& file) {
    std::error_code error;
    // There is one slot per name, so cover.jpg wins over folder.jpg whatever the directory order.
    // A directory that cannot be opened leaves both slots empty.
    std::array<std::filesystem::path, FOLDER_PICTURES.size()> found;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::string name = Lower(entry.path().filename().string());
        for (std::size_t i = 0; i < FOLDER_PICTURES.size(); ++i) {
            if (name == FOLDER_PICTURES[i] && entry.is_regular_file(error))
                found[i] = entry.path();
        }
    }
    for (const auto& path : found) {
        // A file whose size cannot be read is skipped. An empty file falls through to the next
        // name.
        if (path.empty() || std::filesystem::file_size(path, error) > MAX_PICTURE_FILE || error)
            continue;
        QFile in(QString::fromStdString(path.string()));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        std::string bytes = in.readAll().toStdString();
        if (!bytes.empty())
            return bytes;
    }
    return {};
}

WebReply NeutralPicture() {
    auto file = FindPageFile("/cover.svg");
    return file ? WebReply{200, file->contentType, std::move(file->body)}
                : WebReply{404, "text/plain; charset=utf-8", "\n"};
}

// The one entry of `folder` whose windows-1252 name is `part`.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  std::string_view part) {
    std::error_code error;
    std::optional<std::filesystem::path> found;
    // Stepped with an error code: a folder that fails half-way must not
    // throw into the feed thread.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (Utf8ToAnsi(it->path().filename().string()) != part)
            continue;
        // Two entries that map to the same windows-1252 name are ambiguous, so the search fails
        // rather than guess.
        if (found)
            return std::nullopt;
        found = it->path();
    }
    // An error during iteration also fails the search, even when a match was already seen.
    return error ? std::nullopt : found;
}

}  // namespace

std::optional<std::filesystem::path> FindFileByAnsiName(std::string_view ansiName) {
    std::error_code error;
    // Only a '?' can stand for a character that was lost; a name without
    // one is the path as it stands.
    if (ansiName.find('?') == std::string_view::npos) {
        std::filesystem::path path(AnsiToUtf8(ansiName));
        if (ansiName.empty() || !std::filesystem::exists(path, error))
            return std::nullopt;
        return path;
    }
    // Otherwise the path is rebuilt part by part. Plain parts are converted directly, and each
    // part holding a '?' is looked up among the entries of the folder reached so far. For example,
    // 'a/b?c/d' converts 'a', searches a for the one entry whose windows-1252 name is 'b?c', then
    // appends 'd'.
    std::filesystem::path path = ansiName.front() == '/' ? "/" : "";
    std::size_t at = 0;
    while (at < ansiName.size()) {
        const std::size_t end = std::min(ansiName.find('/', at), ansiName.size());
        const std::string_view part = ansiName.substr(at, end - at);
        at = end + 1;
        if (part.empty())
            continue;
        if (part.find('?') == std::string_view::npos) {
            path /= AnsiToUtf8(part);
            continue;
        }
        auto found = FindInFolder(path.empty() ? "." : path, part);
        if (!found)
            return std::nullopt;
        path = std::move(*found);
    }
    if (!std::filesystem::exists(path, error))
        return std::nullopt;
    return path;
}

std::string EmbeddedPicture(const std::filesystem::path& file) {
    TagLib::FileRef ref(file.c_str(), false);
    TagLib::File* opened = ref.file();
    if (!opened || !opened->isValid())
        return {};
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(opened))
        return FromId3v2(mpeg->ID3v2Tag());
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(opened)) {
        std::string picture = FromFlacPictures(flac->pictureList());
        // FLAC's own picture blocks come first, then an ID3v2 tag when the file has one.
        return picture.empty() ? FromId3v2(flac->ID3v2Tag()) : picture;
    }
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(opened))
        return FromId3v2(wav->ID3v2Tag());
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(opened))
        return FromId3v2(aiff->tag());
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(opened))
        return FromMp4(mp4->tag());
    if (auto* vorbis = dynamic_cast<TagLib::Ogg::Vorbis::File*>(opened))
        return FromXiph(vorbis->tag());
    if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(opened))
        return FromXiph(opus->tag());
    return {};
}

std::optional<WebReply> FittedPicture(const std::string& bytes) {
    // fromRawData does not copy, so `bytes` must outlive the buffer and the reader, which it does
    // within this call.
    const QByteArray data =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (format.isEmpty() || !size.isValid())
        return std::nullopt;
    // Only the header is read here: a JPEG or PNG already within COVER_SIZE on both sides goes out
    // unchanged, without decoding.
    if (size.width() <= COVER_SIZE && size.height() <= COVER_SIZE &&
        (format == "jpeg" || format == "png"))
        return WebReply{200, "image/" + format.toStdString(), bytes};
    QImage image;
    if (!reader.read(&image))
        return std::nullopt;
    // Scaled to fit inside COVER_SIZE with the aspect ratio kept, so an image twice as wide as
    // tall ends up COVER_SIZE wide and half as tall. Smaller images of other formats are
    // re-encoded without scaling.
    if (image.width() > COVER_SIZE || image.height() > COVER_SIZE)
        image = image.scaled(COVER_SIZE, COVER_SIZE, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    // Converted to RGB32 first so images with alpha or a palette can be saved as JPEG, at quality
    // 85.
    if (!image.convertToFormat(QImage::Format_RGB32).save(&out, "JPEG", 85))
        return std::nullopt;
    return WebReply{200, "image/jpeg", jpeg.toStdString()};
}

WebReply CoverCache::For(const std::string& file) {
    const std::filesystem::path path(file);
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(path, error);
    // An empty name, or a file whose modification time cannot be read, gets the neutral picture
    // and is not cached.
    if (file.empty() || error)
        return NeutralPicture();
    // A hit needs both the same name and the same modification time, so a rewritten file is looked
    // up afresh. The stale entry stays until it ages out.
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.file == file && entry.modified == modified;
    });
    if (found != entries_.end()) {
        // splice moves the hit to the front without invalidating `found`, keeping the list in
        // most-recently-used order.
        entries_.splice(entries_.begin(), entries_, found);
        return found->reply;
    }
    std::optional<WebReply> reply = FittedPicture(EmbeddedPicture(path));
    if (!reply)
        reply = FittedPicture(FolderPicture(path));
    // Misses are cached too, with the neutral picture, so a file without art is not scanned again
    // until it changes.
    entries_.push_front({file, modified, reply ? std::move(*reply) : NeutralPicture()});
    // Only the least recently used entry is dropped, which keeps the list at COVER_CACHE_ENTRIES.
    if (entries_.size() > COVER_CACHE_ENTRIES)
        entries_.pop_back();
    return entries_.front().reply;
}

}  // namespace zorva
