// The launcher's header reader: whatever a peer sends, each header is
// decided for every kind of peer, and dropped payloads stay inside the
// launcher's fixed buffer. The first byte picks the peer's rights.

#include <cstdint>
#include <vector>

#include "fuzz/FuzzStream.h"
#include "launcher/ServiceDecision.h"

using namespace zorva;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > fuzz::MAX_STREAM_INPUT)
        return 0;
    const PeerRights rights{(data[0] & 1) != 0, (data[0] & 2) != 0};
    CNetSocket connection;
    if (!fuzz::FeedStream(connection, data + 1, size - 1))
        return 0;
    if (!ShouldServe(rights))
        return 0;
    std::vector<std::uint8_t> header(HEADER_SIZE);
    std::vector<std::uint8_t> payload(LAUNCHER_MAX_PAYLOAD);
    while (connection.ReceiveExact(header.data(), HEADER_SIZE, NO_TIMEOUT) == HEADER_SIZE) {
        const PacketHeader decoded = DecodeHeader(header.data());
        switch (DecideHeaderAction(decoded, rights)) {
            case HeaderAction::ReadAndDrop:
                if (connection.ReceiveExact(payload.data(), decoded.length, NO_TIMEOUT) !=
                    decoded.length)
                    return 0;
                break;
            case HeaderAction::StartPlayer:
                if (!rights.mayStartPlayer)
                    __builtin_trap();
                return 0;
            case HeaderAction::ReleasePort:
                if (!rights.mayReleasePort)
                    __builtin_trap();
                return 0;
            case HeaderAction::Close:
                return 0;
            case HeaderAction::Ignore:
                break;
        }
    }
    return 0;
}
