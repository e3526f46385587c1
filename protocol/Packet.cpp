/*
 * Encodes and decodes the protocol's little-endian packets: small helpers handle the header,
 * command and hello packets, and BuildPacket and ParsePacket walk a format string one letter at a
 * time. BuildPacket writes fields after a cleared header slot and fills in the code and payload
 * length only once every field has fitted, so a failed build returns 0 and leaves a header of
 * zeros. ParsePacket takes one target for each known letter. It stops at the first field that is
 * cut off or whose target is the wrong kind, so its count tells how far a short or mismatched
 * payload got.
 */
#include "protocol/Packet.h"

#include <cassert>
#include <cstring>

#include "protocol/ByteOrder.h"

namespace zorva {
namespace {

int IntegerWidth(char letter) {
    switch (letter) {
        case 'B':
            return 1;
        case 'W':
            return 2;
        case 'D':
            return 4;
        default:
            return 0;
    }
}

// Offsets are 16-bit on the wire; a packet that would need more is refused.
constexpr std::size_t MAX_PACKET = 0xFFFF;

}  // namespace

std::array<std::uint8_t, HEADER_SIZE> EncodeHeader(PacketHeader header) {
    std::array<std::uint8_t, HEADER_SIZE> bytes{};
    WriteLittleEndian16(bytes.data(), header.code);
    WriteLittleEndian16(bytes.data() + 2, header.length);
    return bytes;
}

PacketHeader DecodeHeader(const std::uint8_t* bytes) {
    return {ReadLittleEndian16(bytes), ReadLittleEndian16(bytes + 2)};
}

std::array<std::uint8_t, COMMAND_PACKET_SIZE> EncodeCommand(CommandPacket command) {
    std::array<std::uint8_t, COMMAND_PACKET_SIZE> bytes{};
    WriteLittleEndian16(bytes.data(), command.code);
    WriteLittleEndian32(bytes.data() + 2, command.argument);
    return bytes;
}

CommandPacket DecodeCommand(const std::uint8_t* bytes) {
    return {ReadLittleEndian16(bytes), ReadLittleEndian32(bytes + 2)};
}

std::array<std::uint8_t, HELLO_PACKET_SIZE> EncodeHello(std::uint32_t playerVersion) {
    std::array<std::uint8_t, HELLO_PACKET_SIZE> bytes{};
    WriteLittleEndian16(bytes.data(), PKT_HELLO);
    WriteLittleEndian16(bytes.data() + 2, 4);
    WriteLittleEndian32(bytes.data() + 4, playerVersion);
    return bytes;
}

std::uint16_t BuildPacket(std::uint16_t code, std::span<std::uint8_t> buffer,
                          std::string_view format, std::initializer_list<PacketValue> values) {
    return BuildPacket(code, buffer, format,
                       std::span<const PacketValue>(values.begin(), values.size()));
}

std::uint16_t BuildPacket(std::uint16_t code, std::span<std::uint8_t> buffer,
                          std::string_view format, std::span<const PacketValue> values) {
    // Capping at MAX_PACKET + 1 keeps offset, which must stay below limit, inside 16 bits, so both
    // uint16_t casts at the end are exact; the extra byte is the unsent trailing zero. Example: a
    // 100000-byte buffer gives limit 65536, so at most 65535 bytes are sent.
    const std::size_t limit = std::min(buffer.size(), MAX_PACKET + 1);
    if (limit < HEADER_SIZE + 1)
        return 0;
    // Only the header is cleared here; payload bytes are written field by field, and the header
    // stays zero if a later field fails.
    std::memset(buffer.data(), 0, HEADER_SIZE);
    std::size_t offset = HEADER_SIZE;
    std::size_t next = 0;

    for (char letter : format) {
        if (const int width = IntegerWidth(letter)) {
            // Using >= rather than > keeps at least one byte after the integer for the next field
            // or the trailing zero. Example: with limit 9 and offset 4, a D needs 4 + 4 = 8 < 9
            // and fits.
            if (next >= values.size() || values[next].IsText() || offset + width >= limit)
                return 0;
            // The 64-bit number is cut to its low 32 bits, and only the low `width` bytes of that
            // are written, so a B given 300 sends 44.
            const auto number = static_cast<std::uint32_t>(values[next++].Number());
            for (int i = 0; i < width; ++i)
                buffer[offset + i] = static_cast<std::uint8_t>(number >> (8 * i));
            offset += width;
        } else if (letter == 'S' || letter == 's') {
            if (next >= values.size() || !values[next].IsText())
                return 0;
            const PacketValue& value = values[next++];
            const std::string_view text = value.Text();
            // The text, its zero, and room for the trailing zero after an S.
            // The zero of an absent S is the one the caller's cleared buffer
            // holds.
            const std::size_t needed = text.size() + (letter == 'S' ? 2 : 1);
            if (offset + needed > limit)
                return 0;
            if (!text.empty())
                std::memcpy(buffer.data() + offset, text.data(), text.size());
            if (!value.IsAbsent())
                buffer[offset + text.size()] = 0;
            // An S steps past its zero, but an s stays on it, so the next field overwrites that
            // zero. At the end, the trailing zero below ends it instead. Example: "ab" as s
            // followed by B 7 gives the bytes 'a', 'b', 7.
            offset += text.size() + (letter == 'S' ? 1 : 0);
        }
    }
    assert(offset < limit);  // every field left room for this zero
    buffer[offset] = 0;      // ends a trailing s; not sent
    // The header is written last, so only a fully built packet carries its code and length.
    WriteLittleEndian16(buffer.data(), code);
    WriteLittleEndian16(buffer.data() + 2, static_cast<std::uint16_t>(offset - HEADER_SIZE));
    return static_cast<std::uint16_t>(offset);
}

int ParsePacket(const std::uint8_t* data, std::uint16_t length, std::string_view format,
                std::initializer_list<ParseTarget> targets) {
    return ParsePacket(data, length, format,
                       std::span<const ParseTarget>(targets.begin(), targets.size()));
}

int ParsePacket(const std::uint8_t* data, std::uint16_t length, std::string_view format,
                std::span<const ParseTarget> targets) {
    std::size_t offset = 0;
    int count = 0;
    std::size_t next = 0;
    for (char letter : format) {
        if (offset >= length)
            break;
        // Only these letters consume a target; 's' is not among them here, so it is skipped like
        // any unknown letter.
        const bool known = IntegerWidth(letter) || letter == 'S' || letter == 'H';
        if (!known)
            continue;
        if (next >= targets.size())
            break;
        const ParseTarget& target = targets[next++];
        const std::size_t left = length - offset;
        const std::uint8_t* field = data + offset;
        using Kind = ParseTarget::Kind;

        if (letter == 'B' && target.kind == Kind::Byte && left >= 1) {
            *static_cast<std::uint8_t*>(target.pointer) = field[0];
            offset += 1;
        } else if (letter == 'W' && target.kind == Kind::Word && left >= 2) {
            *static_cast<std::uint16_t*>(target.pointer) = ReadLittleEndian16(field);
            offset += 2;
        } else if (letter == 'D' && target.kind == Kind::Dword && left >= 4) {
            const std::uint32_t value = ReadLittleEndian32(field);
            std::memcpy(target.pointer, &value, sizeof value);  // int32 or uint32 target
            offset += 4;
        } else if (letter == 'H' && target.kind == Kind::Block && left >= ParseTarget::BLOCK_SIZE) {
            std::memcpy(target.pointer, field, ParseTarget::BLOCK_SIZE);
            offset += ParseTarget::BLOCK_SIZE;
        } else if (letter == 'S' && target.kind == Kind::Text &&
                   std::memchr(field, 0, left) != nullptr) {
            const auto* text = reinterpret_cast<const char*>(field);
            *static_cast<const char**>(target.pointer) = text;
            offset += std::strlen(text) + 1;
        } else {
            break;  // a field cut off by the end, or a target of the wrong kind
        }
        ++count;
    }
    assert(offset <= length);
    return count;
}

}  // namespace zorva
