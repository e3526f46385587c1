/*
 * Turns PKT_STATUS payloads into the client's status fields, clears those fields and formats the
 * player's version. A table of member-pointer pairs links each kept number to its wire field, so
 * seeding the parse and copying its result back use the same eleven rows. The three texts are
 * handled apart because they are widened from windows-1252 on the way.
 */
#include "client/core/ClientStatus.h"

#include <cstdio>

#include "protocol/AnsiText.h"
#include "protocol/StatusRecord.h"

namespace zorva {
namespace {

// The numbers the client keeps, beside their place in the wire record
// (videoState is read and dropped).
struct NumberField {
    std::int32_t ClientStatus::*kept;
    std::int32_t StatusRecord::*wire;
};
// Adding a kept number takes one row here, and both loops in ApplyStatusPayload follow it.
constexpr NumberField NUMBER_FIELDS[] = {
    {&ClientStatus::sampleRate, &StatusRecord::sampleRate},
    {&ClientStatus::bitrate, &StatusRecord::bitrate},
    {&ClientStatus::channels, &StatusRecord::channels},
    {&ClientStatus::trackLength, &StatusRecord::trackLength},
    {&ClientStatus::position, &StatusRecord::position},
    {&ClientStatus::playlistLength, &StatusRecord::playlistLength},
    {&ClientStatus::playlistIndex, &StatusRecord::playlistIndex},
    {&ClientStatus::playState, &StatusRecord::playState},
    {&ClientStatus::shuffle, &StatusRecord::shuffle},
    {&ClientStatus::repeat, &StatusRecord::repeat},
    {&ClientStatus::volume, &StatusRecord::volume},
};

}  // namespace

int ApplyStatusPayload(ClientStatus& status, const std::uint8_t* payload, std::uint16_t length) {
    // Seeded with what the client holds, so a short record keeps the numbers
    // it does not carry.
    StatusRecord record;
    for (const auto& field : NUMBER_FIELDS)
        record.*field.wire = status.*field.kept;
    const int count = ParseStatusPayload(payload, length, record);
    for (const auto& field : NUMBER_FIELDS)
        status.*field.kept = record.*field.wire;
    // A short record leaves the previous title, artist and file name in place.
    if (count == STATUS_FIELD_COUNT) {
        status.title = AnsiToUtf16(record.title);
        status.artist = AnsiToUtf16(record.artist);
        status.fileName = AnsiToUtf16(record.fileName);
    }
    return count;
}

void ResetStatusFields(ClientStatus& status) {
    // The volume survives because the slider shares it; everything else goes back to its default.
    const std::int32_t volume = status.volume;
    status = ClientStatus{};
    status.volume = volume;
}

std::u16string PlayerVersionText(std::uint32_t version) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(version));
    const std::string digits(hex);
    // For 0x5 the digits are "5", minor stays empty and the text reads "Winamp 5.".
    const std::string minor = digits.size() > 2 ? digits.substr(2) : std::string();
    return AnsiToUtf16("Winamp " + digits.substr(0, 1) + "." + minor);
}

}  // namespace zorva
