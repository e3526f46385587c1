// The client's receive loop with the playlist reception: whatever the
// server sends, status records, greetings and playlist streams are read
// into bounded buffers, texts decoded, and no read goes past what arrived.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "client/core/ClientConnection.h"
#include "client/core/ClientStatus.h"
#include "client/core/PlaylistReception.h"
#include "client/core/StreamReader.h"
#include "fuzz/FuzzStream.h"
#include "protocol/ByteOrder.h"
#include "protocol/Packet.h"
#include "protocol/StatusRecord.h"

using namespace zorva;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzz::MAX_STREAM_INPUT)
        return 0;
    CNetSocket server;
    if (!fuzz::FeedStream(server, data, size))
        return 0;
    // A small block, so that inputs of a few hundred bytes already cross
    // block boundaries (the client's 64 KB block would hold them whole).
    constexpr std::size_t FUZZ_READ_BLOCK = 512;
    StreamReader reader(server, FUZZ_READ_BLOCK);
    ClientStatus status;
    // The loop's own buffer size: a status packet larger than it ends the
    // connection, a greeting larger than it is read elsewhere.
    std::vector<std::uint8_t> buffer(RECEIVE_BUFFER_SIZE, 0);
    while (reader.ReceiveExact(buffer.data(), HEADER_SIZE, NO_TIMEOUT) == HEADER_SIZE) {
        const PacketHeader header = DecodeHeader(buffer.data());
        if (header.length == 0 && header.code != PKT_PLAYLIST_BEGIN)
            continue;
        if (header.code == PKT_STATUS) {
            if (header.length > RECEIVE_BUFFER_SIZE)
                break;
            if (reader.ReceiveExact(buffer.data(), header.length, NO_TIMEOUT) != header.length)
                break;
            // An exact-size copy, so a field read past the payload is caught.
            const std::vector<std::uint8_t> payload(buffer.begin(), buffer.begin() + header.length);
            const int count = ApplyStatusPayload(status, payload.data(), header.length);
            if (count < 0 || count > STATUS_FIELD_COUNT)
                __builtin_trap();
        } else if (header.code == PKT_HELLO) {
            std::vector<std::uint8_t> hello(std::max<int>(header.length, HEADER_SIZE), 0);
            if (reader.ReceiveExact(hello.data(), header.length, NO_TIMEOUT) != header.length)
                break;
            if (PlayerVersionText(ReadLittleEndian32(hello.data())).empty())
                __builtin_trap();
        } else if (header.code == PKT_PLAYLIST_BEGIN) {
            for (const std::u16string& entry : ReceivePlaylist(reader)) {
                if (entry.size() >= PACKET_BUFFER_SIZE)
                    __builtin_trap();
            }
        }
    }
    return 0;
}
