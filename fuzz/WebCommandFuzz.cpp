// The web door's parser of what a page sends: whatever arrives on a socket
// becomes one known message or nothing, within the 1 KB a message may have,
// and a hello's token is checked without reading past it. The same bytes,
// split at newlines, go through the Host and Origin rule.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/MessageCodes.h"
#include "web/HostRule.h"
#include "web/WebJson.h"
#include "web/WebToken.h"

namespace {

const std::vector<std::string> OWN_NAMES{"localhost", "musikpc", "musikpc.local"};
const std::string VERIFIER = zorva::WebTokenVerifier("00112233445566778899aabbccddeeff");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zorva;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto message = ParseWebMessage(text)) {
        switch (message->kind) {
            case WebMessageKind::Hello:
                VerifyWebToken(message->token, VERIFIER);
                break;
            case WebMessageKind::Command:
                // Only the commands a page may send, with their values in range.
                if (message->command.code == CMD_SET_VOLUME && message->command.argument > 255)
                    __builtin_trap();
                if (message->command.code == CMD_GET_PLAYLIST)
                    __builtin_trap();
                break;
            case WebMessageKind::StartPlayer:
                break;
        }
        if (size > MAX_WEB_MESSAGE)
            __builtin_trap();
    }
    const std::size_t first = text.find('\n');
    const std::string_view host = text.substr(0, first);
    const std::string_view origin =
        first == std::string_view::npos ? std::string_view{} : text.substr(first + 1);
    if (IsAllowedHost(host, OWN_NAMES) && IsSameOrigin(origin, host) && host.empty())
        __builtin_trap();
    return 0;
}
