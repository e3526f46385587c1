#include "plugin/SendPlaylist.h"

#include <algorithm>
#include <cassert>
#include <vector>

#include "protocol/StatusRecord.h"

namespace zorva {

namespace {

// Collects whole packets and hands them to the sink once `block` bytes are
// together; the bytes of a failed send are dropped with it.
class GatheredSend {
public:
    GatheredSend(PacketSink& sink, std::size_t block) : sink_(sink), block_(block) {
        bytes_.reserve(block + HEADER_SIZE + MAX_PLAYLIST_ENTRY);
    }

    // False when the send this set off failed.
    bool Add(std::span<const std::uint8_t> packet) {
        bytes_.insert(bytes_.end(), packet.begin(), packet.end());
        return bytes_.size() < block_ || Flush();
    }
    bool AddEntry(std::string_view title) {
        const std::size_t start = bytes_.size();
        const std::size_t size =
            HEADER_SIZE + std::min<std::size_t>(title.size(), MAX_PLAYLIST_ENTRY);
        bytes_.resize(start + size);
        // A shorter entry would leave zeros on the wire that the client
        // reads as the next packet.
        [[maybe_unused]] const std::size_t built =
            BuildPlaylistEntry(title, std::span(bytes_).subspan(start));
        assert(built == size);
        return bytes_.size() < block_ || Flush();
    }
    bool Flush() {
        const bool sent = bytes_.empty() || sink_.SendPacket(bytes_);
        bytes_.clear();
        return sent;
    }

private:
    PacketSink& sink_;
    const std::size_t block_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

void SendPlaylist(const PlayerLink& player, PacketSink& sink, std::atomic<bool>& playlistBusy,
                  std::size_t sendBlock) {
    playlistBusy = true;
    const auto count = static_cast<std::int32_t>(player.Ipc(IPC_GETLISTLENGTH));
    GatheredSend send(sink, sendBlock);
    // The begin packet's own result is not examined: entries are tried after
    // it even if it failed.
    send.Add(PlaylistBeginPacket());
    for (std::int32_t index = 0; index < count; ++index) {
        if (!send.AddEntry(player.IpcTextView(IPC_GETPLAYLISTTITLE, index).value_or("")))
            break;
    }
    send.Add(PlaylistEndPacket());
    send.Flush();
    playlistBusy = false;
}

}  // namespace zorva
