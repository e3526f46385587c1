#pragma once
// Packet layout and the field codec. Pure functions over bytes: no sockets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "protocol/MessageCodes.h"

namespace zorva {

struct PacketHeader {
    std::uint16_t code = 0;
    std::uint16_t length = 0;
};

struct CommandPacket {
    std::uint16_t code = 0;
    std::uint32_t argument = 0;
};

std::array<std::uint8_t, HEADER_SIZE> EncodeHeader(PacketHeader header);
PacketHeader DecodeHeader(const std::uint8_t* bytes);  // reads 4 bytes
std::array<std::uint8_t, COMMAND_PACKET_SIZE> EncodeCommand(CommandPacket command);
CommandPacket DecodeCommand(const std::uint8_t* bytes);  // reads 6 bytes
std::array<std::uint8_t, HELLO_PACKET_SIZE> EncodeHello(std::uint32_t playerVersion);

// True only for code 0x0BAD together with the marker 0x0A55.
constexpr bool IsRefusal(PacketHeader header) {
    return header.code == PKT_REFUSED && header.length == REFUSED_MARKER;
}

// One value for BuildPacket: an integer for B, W and D, a text for S and s.
// A text built from nullptr is absent (not empty): S then writes only the
// zero that the caller's cleared buffer already holds.
class PacketValue {
public:
    PacketValue(std::int64_t number) : number_(number), isText_(false) {}   // NOLINT
    PacketValue(int number) : number_(number), isText_(false) {}            // NOLINT
    PacketValue(std::uint32_t number) : number_(number), isText_(false) {}  // NOLINT
    PacketValue(const char* text)                                           // NOLINT
        : text_(text ? std::string_view(text) : std::string_view()), absent_(text == nullptr) {}
    PacketValue(std::string_view text) : text_(text) {}  // NOLINT

    bool IsText() const { return isText_; }
    bool IsAbsent() const { return absent_; }
    std::int64_t Number() const { return number_; }
    std::string_view Text() const { return text_; }

private:
    std::int64_t number_ = 0;
    std::string_view text_;
    bool isText_ = true;
    bool absent_ = false;
};

// Writes a PacketHeader and the payload that `format` describes into
// `buffer`, followed by one unsent zero byte, and returns the number of bytes
// to send (4 + payload). Returns 0 when the packet and its trailing zero do
// not fit the buffer, when a value's kind does not fit its letter, or when
// there are fewer values than letters that take one; nothing past the
// buffer is ever written. Letters: B, W, D integers; S text with its zero;
// s text whose zero the next field overwrites; others are skipped.
std::uint16_t BuildPacket(std::uint16_t code, std::span<std::uint8_t> buffer,
                          std::string_view format, std::initializer_list<PacketValue> values);
std::uint16_t BuildPacket(std::uint16_t code, std::span<std::uint8_t> buffer,
                          std::string_view format, std::span<const PacketValue> values);

// One target for ParsePacket: where a field goes, and what kind it must be.
struct ParseTarget {
    enum class Kind { Byte, Word, Dword, Text, Block };
    static constexpr std::size_t BLOCK_SIZE = 20;

    ParseTarget(std::uint8_t* p) : kind(Kind::Byte), pointer(p) {}    // NOLINT
    ParseTarget(std::uint16_t* p) : kind(Kind::Word), pointer(p) {}   // NOLINT
    ParseTarget(std::uint32_t* p) : kind(Kind::Dword), pointer(p) {}  // NOLINT
    ParseTarget(std::int32_t* p) : kind(Kind::Dword), pointer(p) {}   // NOLINT
    ParseTarget(const char** p) : kind(Kind::Text), pointer(p) {}     // NOLINT
    ParseTarget(std::array<std::uint8_t, BLOCK_SIZE>* p)
        : kind(Kind::Block), pointer(p) {}  // NOLINT

    const Kind kind;
    void* const pointer;
};

// Reads the payload of `length` bytes at `data` field by field into the
// targets (B, W, D, S, H; other letters are skipped) and returns the number
// of fields read. Stops at the first field that begins at or after the end,
// and never reads past `length`: a field that does not end inside the
// payload (an S without its zero included) is not counted and ends the
// parse. S stores a pointer into `data`; nothing is copied.
int ParsePacket(const std::uint8_t* data, std::uint16_t length, std::string_view format,
                std::initializer_list<ParseTarget> targets);
int ParsePacket(const std::uint8_t* data, std::uint16_t length, std::string_view format,
                std::span<const ParseTarget> targets);

}  // namespace zorva
