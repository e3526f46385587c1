#pragma once
// The client's view of the player: the display states and the status fields
// taken from PKT_STATUS, with the pure steps that change them. No threads.

#include <cstdint>
#include <string>

namespace zorva {

enum DisplayState : int {
    DISPLAY_NO_CONNECTION = 0,
    DISPLAY_STATUS = 1,      // at least one status record accepted on this connection
    DISPLAY_CONNECTING = 2,  // a connect attempt is under way
    DISPLAY_WAITING = 3,     // connected, no status record yet
};

// The status record's fields as the client keeps them (videoState is not
// kept); texts widened from windows-1252.
struct ClientStatus {
    std::int32_t sampleRate = 0;
    std::int32_t bitrate = 0;
    std::int32_t channels = 0;
    std::int32_t trackLength = 0;  // seconds
    std::int32_t position = 0;     // seconds
    std::int32_t playlistLength = 0;
    std::int32_t playlistIndex = 0;  // 0-based
    std::int32_t playState = 0;      // 1 playing, 3 paused, 0 stopped
    std::int32_t shuffle = 0;
    std::int32_t repeat = 0;
    std::int32_t volume = 0;  // 0 to 255; also the volume slider's value
    std::u16string title;
    std::u16string artist;
    std::u16string fileName;

    bool operator==(const ClientStatus&) const = default;
};

// Parses a PKT_STATUS payload into `status` the way the receive loop takes
// it: the integers of fields 2 to 12 that were read before a short parse
// stopped are stored, the three texts only when all fifteen fields were
// read. Returns the field count (15 means accepted).
int ApplyStatusPayload(ClientStatus& status, const std::uint8_t* payload, std::uint16_t length);

// Zeroes everything except `volume`.
void ResetStatusFields(ClientStatus& status);

// "Winamp 5.12" for 0x5012: the first hex digit, a dot, the digits from the
// third on (the second is skipped).
std::u16string PlayerVersionText(std::uint32_t version);

}  // namespace zorva
