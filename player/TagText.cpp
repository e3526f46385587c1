/*
 * Turns eight-bit tag text into UTF-8: valid UTF-8 is kept, and anything else is read through
 * AnsiToUtf8. DecodeFieldText also handles fixed-size fields whose UTF-8 was cut off at the
 * field's end. Three stateless handler classes route TagLib's RIFF INFO, ID3v1 and ID3v2 Latin-1
 * parsing into these functions, and InstallTagTextDecoders registers them once for the process.
 */
#include "player/TagText.h"

#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/tbytevector.h>
#include <taglib/tstring.h>

#include <algorithm>
#include <mutex>

#include "protocol/AnsiText.h"

namespace zorva {
namespace {

// Fields are padded with NULs (and some writers leave junk after the first
// one).
std::string_view UpToNul(const TagLib::ByteVector& data) {
    const std::string_view bytes(data.data(), data.size());
    // With no NUL, find returns npos and substr keeps the whole field.
    return bytes.substr(0, bytes.find('\0'));
}

TagLib::String Decode(const TagLib::ByteVector& data) {
    return TagLib::String(DecodeEightBitText(UpToNul(data)), TagLib::String::UTF8);
}

// What a UTF-8 sequence cut short leaves: a lead byte and fewer continuation
// bytes than it announces.
bool IsCutSequence(std::string_view tail) {
    if (tail.empty())
        return false;
    const auto lead = static_cast<unsigned char>(tail[0]);
    // A lead byte outside 0xC2–0xF4 gives a needed length of 0, so the size test below returns
    // false. For example, a tail of "\xE2\x82" needs 3 bytes, has 2, and counts as cut.
    const std::size_t needed = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (tail.size() >= needed)
        return false;
    // Every byte after the lead must have the form 10xxxxxx; any other byte means the tail is not
    // a cut sequence at all.
    for (std::size_t i = 1; i < tail.size(); ++i) {
        if ((static_cast<unsigned char>(tail[i]) & 0xC0) != 0x80)
            return false;
    }
    return true;
}

class InfoText : public TagLib::RIFF::Info::StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override { return Decode(data); }
};

class Id3v1Text : public TagLib::ID3v1::StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override {
        // ID3v1 fields have a fixed size, so they go through the field rule, and trailing space
        // padding is stripped.
        const std::string text = DecodeFieldText({data.data(), data.size()});
        return TagLib::String(text, TagLib::String::UTF8).stripWhiteSpace();
    }
};

class Id3v2Latin1Text : public TagLib::ID3v2::Latin1StringHandler {
public:
    TagLib::String parse(const TagLib::ByteVector& data) const override { return Decode(data); }
};

}  // namespace

std::string DecodeEightBitText(std::string_view bytes) {
    return IsValidUtf8(bytes) ? std::string(bytes) : AnsiToUtf8(bytes);
}

std::string DecodeFieldText(std::string_view field) {
    const std::string_view bytes = field.substr(0, field.find('\0'));
    const std::size_t valid = ValidUtf8Prefix(bytes);
    if (valid == bytes.size())
        return std::string(bytes);
    // The field is filled when there is no NUL in it, which means the text ran to the field's last
    // byte.
    const bool filled = bytes.size() == field.size();
    const std::string_view head = bytes.substr(0, valid);
    const std::string_view tail = bytes.substr(valid);
    // A byte at or above 0x80 in the valid prefix shows that the text already used multi-byte
    // UTF-8.
    const bool utf8Before =
        std::any_of(head.begin(), head.end(), [](char c) { return (c & 0x80) != 0; });
    // For example, a 30-byte field of ASCII ending in E2 82 has a tail of 2 bytes, so the 28-byte
    // head is returned without the broken character.
    if (filled && IsCutSequence(tail) && (utf8Before || tail.size() > 1))
        return std::string(head);
    return AnsiToUtf8(bytes);
}

void InstallTagTextDecoders() {
    // TagLib keeps one handler per format for the whole process; they hold
    // no state, so one set serves every thread.
    static const InfoText info;
    static const Id3v1Text id3v1;
    static const Id3v2Latin1Text id3v2;
    static std::once_flag once;
    // call_once registers the handlers only once, even when several threads make their first call
    // at the same time. The function-level statics keep the registered pointers valid for the rest
    // of the process.
    std::call_once(once, [] {
        TagLib::RIFF::Info::Tag::setStringHandler(&info);
        TagLib::ID3v1::Tag::setStringHandler(&id3v1);
        TagLib::ID3v2::Tag::setLatin1StringHandler(&id3v2);
    });
}

}  // namespace zorva
