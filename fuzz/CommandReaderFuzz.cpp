// The plug-in's command reader: whatever a client sends, every command is
// framed, bounded and carried out against a player window without reading
// or writing outside its buffers. The window answers like a small player
// with a three-entry playlist, so playlist requests build real packets.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzStream.h"
#include "plugin/CommandDispatch.h"
#include "plugin/SendPlaylist.h"

namespace {

using namespace zorva;

const char* const TITLES[] = {"Eins", "Zw\xe4i", ""};
constexpr std::intptr_t LIST_LENGTH = 4;  // one more than there are titles

std::intptr_t Answer(PlayerWindowHandle*, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam) {
    if (message != WM_USER)
        return 0;
    switch (lParam) {
        case IPC_GETLISTLENGTH:
            return LIST_LENGTH;
        case IPC_GETPLAYLISTTITLE:
        case IPC_GETPLAYLISTFILE:
            return wParam < std::size(TITLES) ? reinterpret_cast<std::intptr_t>(TITLES[wParam]) : 0;
        case IPC_GET_REPEAT:
        case IPC_GET_SHUFFLE:
            return static_cast<std::intptr_t>(wParam & 1u);
        default:
            return 0;
    }
}

// Packets land in exact-size copies, so a length past the data is caught.
// A send holds one packet or, for the playlist, several whole ones.
class CheckingSink final : public PacketSink, public CommandTarget {
public:
    bool SendPacket(std::span<const std::uint8_t> packets) override {
        const std::vector<std::uint8_t> copy(packets.begin(), packets.end());
        std::size_t at = 0;
        do {
            if (copy.size() - at < HEADER_SIZE)
                __builtin_trap();
            at += HEADER_SIZE + DecodeHeader(copy.data() + at).length;
        } while (at < copy.size());
        if (at != copy.size())
            __builtin_trap();
        return true;
    }
    void ShutdownPc(bool, bool) override {}
    void SendPlaylist() override {
        PlayerWindowHandle window{&Answer, nullptr};
        std::atomic<bool> busy{false};
        // A small block, so that even this short list is sent in several
        // gathered sends (the plug-in's 256 KB block would hold it whole).
        constexpr std::size_t FUZZ_SEND_BLOCK = 64;
        ::zorva::SendPlaylist(PlayerLink(&window), *this, busy, FUZZ_SEND_BLOCK);
        if (busy)
            __builtin_trap();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::MAX_STREAM_INPUT)
        return 0;
    CNetSocket client;
    if (!fuzz::FeedStream(client, data, size))
        return 0;
    PlayerWindowHandle window{&Answer, nullptr};
    const PlayerLink player(&window);
    CheckingSink sink;
    // The server's loop: a command, then its dropped bytes, its end, or its
    // dispatch. The discard buffer is exactly as large as the limit.
    std::vector<std::uint8_t> command(COMMAND_PACKET_SIZE);
    std::vector<std::uint8_t> discard(MAX_DISCARD_BYTES);
    while (client.ReceiveExact(command.data(), COMMAND_PACKET_SIZE, NO_TIMEOUT) ==
           COMMAND_PACKET_SIZE) {
        const CommandPacket packet = DecodeCommand(command.data());
        switch (ClassifyArgument(packet)) {
            case ArgumentRule::Discard:
                if (client.ReceiveExact(discard.data(), static_cast<int>(packet.argument),
                                        NO_TIMEOUT) != static_cast<int>(packet.argument))
                    return 0;
                break;
            case ArgumentRule::Disconnect:
                return 0;
            case ArgumentRule::Dispatch:
                DispatchCommand(player, packet, sink);
                break;
        }
    }
    return 0;
}
