#pragma once
// What the connection tells its owner. Called from the connect and receive
// threads (and from Disconnect's caller); implementations hand the work over
// to their own thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorva {

class ConnectionObserver {
public:
    virtual ~ConnectionObserver() = default;

    // Connection state, display state or status fields changed: redraw now
    // rather than at the next display tick.
    virtual void RepaintNow() = 0;

    // The whole playlist has arrived (receive thread), handed over. Blocks that thread
    // until the user chose an entry (its index in `entries`) or cancelled
    // (nullopt). No status record is read meanwhile. Must return promptly
    // once the program is closing.
    virtual std::optional<std::uint32_t> PickPlaylistEntry(std::vector<std::u16string> entries) = 0;

    // The playlist stream broke off (receive thread), right before
    // PickPlaylistEntry gets what did arrive. A window shows that much
    // anyway; a caller that needs the whole list fails instead.
    virtual void PlaylistCutShort() {}
};

}  // namespace zorva
