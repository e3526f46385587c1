#include "client/core/ClientStatus.h"

#include <cstdio>

#include "protocol/AnsiText.h"
#include "protocol/Packet.h"
#include "protocol/StatusRecord.h"

namespace zorva {

int ApplyStatusPayload(ClientStatus& status, const std::uint8_t* payload, std::uint16_t length) {
    std::int32_t videoState = 0;  // read and dropped
    const char* title = nullptr;
    const char* artist = nullptr;
    const char* fileName = nullptr;
    // The integers land straight in the fields as they are read, so a short
    // record still updates the ones it carries.
    const int count = ParsePacket(
        payload, length, STATUS_FORMAT,
        {&videoState, &status.sampleRate, &status.bitrate, &status.channels, &status.trackLength,
         &status.position, &status.playlistLength, &status.playlistIndex, &status.playState,
         &status.shuffle, &status.repeat, &status.volume, &title, &artist, &fileName});
    if (count == STATUS_FIELD_COUNT) {
        status.title = AnsiToUtf16(title);
        status.artist = AnsiToUtf16(artist);
        status.fileName = AnsiToUtf16(fileName);
    }
    return count;
}

void ResetStatusFields(ClientStatus& status) {
    const std::int32_t volume = status.volume;
    status = ClientStatus{};
    status.volume = volume;
}

std::u16string PlayerVersionText(std::uint32_t version) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(version));
    const std::string digits(hex);
    const std::string minor = digits.size() > 2 ? digits.substr(2) : std::string();
    return AnsiToUtf16("Winamp " + digits.substr(0, 1) + "." + minor);
}

}  // namespace zorva
