// Whatever bytes arrive, parsing a status payload or a packet with every
// letter must stay inside them (AddressSanitizer checks every read).
#include <cstdint>
#include <cstring>
#include <vector>

#include "protocol/StatusRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFF)
        return 0;
    // An exact-size heap copy, so a read past the end is caught.
    std::vector<std::uint8_t> payload(data, data + size);
    zorva::StatusRecord record;
    zorva::ParseStatusPayload(payload.data(), static_cast<std::uint16_t>(size), record);

    std::uint8_t b = 0;
    std::uint16_t w = 0;
    std::uint32_t d = 0;
    const char* s = nullptr;
    std::array<std::uint8_t, zorva::ParseTarget::BLOCK_SIZE> h{};
    zorva::ParsePacket(payload.data(), static_cast<std::uint16_t>(size), "BWDSHS",
                       {&b, &w, &d, &s, &h, &s});
    return 0;
}
