#pragma once
// The web door's messages as JSON: the status record and the playlist the
// page shows, and the commands the page sends. Texts arrive from the
// player as windows-1252 and leave as UTF-8. Pure functions; any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Packet.h"
#include "protocol/StatusRecord.h"

namespace zorva {

// A command message is at most this long; a longer one closes the socket.
inline constexpr std::size_t MAX_WEB_MESSAGE = 1024;

enum class WebMessageKind {
    Hello,        // {"token": "..."}: the first message of a WebSocket
    Command,      // a native command, carried out by the same dispatch
    StartPlayer,  // {"cmd": "startPlayer"}: only the launcher acts on it
};

struct WebMessage {
    WebMessageKind kind = WebMessageKind::Command;
    std::string token;            // Hello
    CommandPacket command{0, 0};  // Command
};

// nullopt for anything that is not exactly one known message: not JSON,
// not an object, an unknown "cmd", a value missing, fractional or out of
// range, or more than MAX_WEB_MESSAGE bytes.
//   {"cmd": "play" | "pause" | "stop" | "next" | "previous" | "shuffle" |
//           "repeat" | "restartPlayer" | "closePlayer" | "shutdownPc" |
//           "startPlayer"}
//   {"cmd": "volume", "value": 0..255}
//   {"cmd": "seek", "value": milliseconds}, {"cmd": "jump", "value": index}
//   {"cmd": "restartPc", "startPlayer": true | false}
std::optional<WebMessage> ParseWebMessage(std::string_view text);

// {"type": "status", "player": true, ...every field of the record}.
std::string StatusJson(const StatusRecord& record);
// {"type": "status", "player": false}: the launcher holds the door.
std::string PlayerDownJson();
// {"type": "welcome", "server": "plugin" | "launcher"}.
std::string WelcomeJson(bool playerRuns);
// {"type": "denied", "code": 401 | 429}.
std::string DeniedJson(int code);
// ["title", ...] in playlist order.
std::string PlaylistJson(const std::vector<std::string>& ansiTitles);

}  // namespace zorva
