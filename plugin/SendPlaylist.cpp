#include "plugin/SendPlaylist.h"

#include <array>

#include "protocol/StatusRecord.h"

namespace zorva {

void SendPlaylist(const PlayerLink& player, PacketSink& sink, std::atomic<int>& playlistBusy) {
    playlistBusy = 1;
    const auto count = static_cast<std::int32_t>(player.Ipc(IPC_GETLISTLENGTH));
    sink.SendPacket(PlaylistBeginPacket());
    std::array<std::uint8_t, PACKET_BUFFER_SIZE> buffer{};
    for (std::int32_t index = 0; index < count; ++index) {
        const std::string title = player.IpcText(IPC_GETPLAYLISTTITLE, index).value_or("");
        const std::size_t size = BuildPlaylistEntry(title, buffer);
        if (size == 0 || !sink.SendPacket(std::span(buffer.data(), size)))
            break;
    }
    sink.SendPacket(PlaylistEndPacket());
    playlistBusy = 0;
}

}  // namespace zorva
