#include "player/TagText.h"

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/tbytevector.h>
#include <taglib/tstring.h>

#include <mutex>

#include "protocol/AnsiText.h"

namespace zorva {
namespace {

TagLib::String Decode(const TagLib::ByteVector& data) {
    // Fixed-size fields are padded with NULs (and some writers leave junk
    // after the first one).
    std::string_view bytes(data.data(), data.size());
    bytes = bytes.substr(0, bytes.find('\0'));
    return TagLib::String(DecodeEightBitText(bytes), TagLib::String::UTF8);
}

class InfoText : public TagLib::RIFF::Info::StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override { return Decode(data); }
};

class Id3v1Text : public TagLib::ID3v1::StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        return Decode(data).stripWhiteSpace();
    }
};

class Id3v2Latin1Text : public TagLib::ID3v2::Latin1StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override { return Decode(data); }
};

}  // namespace

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        if (lead < 0x80)
            extra = 0;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1;
        else if ((lead & 0xF0) == 0xE0)
            extra = 2;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3;
        else
            return false;
        if (i + extra >= text.size() && extra > 0)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string DecodeEightBitText(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
}

void InstallTagTextDecoders() {
    // TagLib keeps one handler per format for the whole process; they hold
    // no state, so one set serves every thread.
    static const InfoText info;
    static const Id3v1Text id3v1;
    static const Id3v2Latin1Text id3v2;
    static std::once_flag once;
    std::call_once(once, [] {
        TagLib::RIFF::Info::Tag::setStringHandler(&info);
        TagLib::ID3v1::Tag::setStringHandler(&id3v1);
        TagLib::ID3v2::Tag::setLatin1StringHandler(&id3v2);
    });
}

}  // namespace zorva
