#pragma once
// One poll of the player for a status record, and the rules that say when a
// record is due. Used by the status thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "plugin/PlayerChanges.h"
#include "plugin/PlayerLink.h"
#include "protocol/StatusRecord.h"

namespace zorva {

inline constexpr std::chrono::milliseconds STATUS_INTERVAL{9000};
inline constexpr std::chrono::milliseconds STATUS_POLL = PLAYER_POLL;
// With a host that tells of changes the status thread sleeps until one, or
// until the regular record for the running position: the beat it always
// had, the first poll more than STATUS_INTERVAL after a send.
inline constexpr std::chrono::milliseconds STATUS_BEAT = STATUS_INTERVAL + STATUS_POLL;
// A position this far from where the clock would have taken it is a jump.
// Positions are read in whole milliseconds right as they are asked for, so
// this covers the time between the player's reading and ours.
inline constexpr std::chrono::milliseconds JUMP_SLACK{1000};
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

// True when `now` shows what the record `sent` did not: any field but the
// running position differs.
bool ShowsChange(const StatusRecord& sent, const StatusRecord& now);

// Where the track stood at a poll.
struct PolledPosition {
    std::int32_t playState = 0;
    std::int32_t playlistIndex = 0;
    std::chrono::milliseconds position{0};
    std::chrono::steady_clock::time_point at;
};

// A seek rather than the clock running on: on the same entry, in the same
// play state, the position is more than JUMP_SLACK from where `before`
// would have run to by now (nowhere while not playing). A change of state or
// entry is no jump; the record shows those by itself.
bool PositionJumped(const PolledPosition& before, const PolledPosition& now);

class StatusPoll {
public:
    // Asks the player for every field: IPC 501, 126 (0, 1, 2), 105 (1, 0),
    // 124, 125, 104, 211 for the current index, 250, 251, 122 (-666), then
    // the title and artist of that file. Title and artist keep their last
    // successfully read values.
    StatusRecord Read(const PlayerLink& player);
    // The position of the last Read, in milliseconds, and when it was read.
    const PolledPosition& Position() const { return position_; }

private:
    std::string ReadMetadata(const PlayerLink& player, const std::string& fileName, const char* key,
                             const std::string& previous);

    std::array<char, METADATA_BUFFER_SIZE> metadata_{};
    std::string title_;
    std::string artist_;
    PolledPosition position_;
};

}  // namespace zorva
