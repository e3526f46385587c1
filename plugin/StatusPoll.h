#pragma once
// One poll of the player for a status record, and the rule that says when a
// record is due. Used by the status thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "plugin/PlayerLink.h"
#include "protocol/StatusRecord.h"

namespace zorva {

inline constexpr std::chrono::milliseconds STATUS_INTERVAL{9000};
inline constexpr std::chrono::milliseconds STATUS_POLL{500};
inline constexpr std::size_t METADATA_BUFFER_SIZE = 1024;
static_assert(METADATA_BUFFER_SIZE > 0, "the last byte ends the text");

// More than STATUS_INTERVAL since the last complete send, by the millisecond
// tick count as an unsigned 32-bit difference so a wrapped count stays
// right. lastStatusTick 0 means "due now" (except in the first 9 s of the
// tick count).
constexpr bool IsStatusDue(std::uint32_t now, std::uint32_t lastStatusTick) {
    return std::chrono::milliseconds(static_cast<std::uint32_t>(now - lastStatusTick)) >
           STATUS_INTERVAL;
}

class StatusPoll {
public:
    // Asks the player for every field: IPC 501, 126 (0, 1, 2), 105 (1, 0),
    // 124, 125, 104, 211 for the current index, 250, 251, 122 (-666), then
    // the title and artist of that file. Title and artist keep their last
    // successfully read values.
    StatusRecord Read(const PlayerLink& player);

private:
    std::string ReadMetadata(const PlayerLink& player, const std::string& fileName, const char* key,
                             const std::string& previous);

    std::array<char, METADATA_BUFFER_SIZE> metadata_{};
    std::string title_;
    std::string artist_;
};

}  // namespace zorva
