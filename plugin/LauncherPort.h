#pragma once
// The plug-in's side of the port hand-over with a running ZorvaLauncher.

#include <chrono>
#include <cstdint>

#include "platform/Event.h"

namespace zorva {

// Tells a launcher listening on "ServerPort" to give the port up, then
// waits RELEASE_PAUSE for it to let go. Does nothing when nobody listens.
// Any thread.
void ReleaseLauncherPort();

// How often a waiting release request looks for its answer.
inline constexpr std::chrono::milliseconds RELEASE_ANSWER_POLL{20};

// What the program holding a port on this machine made of a release request.
enum class ReleaseAnswer {
    Released,    // it closed the request's connection, as the launcher does
                 // once it has closed its listener
    Refused,     // nothing listens on the port on the loopback address
    Ignored,     // it took the request and kept quiet for RELEASE_PAUSE: not the
                 // launcher, which answers at once
    Unanswered,  // the request still waited in the holder's accept queue at
                 // the deadline (a launcher serving a silent client reads it
                 // only once that client has gone)
    Stopped,     // `stop` was requested meanwhile
};

// Asks whatever holds `port` to give it up and waits, without sending
// again, until it answers, `deadline` passes or `stop` is requested. Any
// thread.
ReleaseAnswer AskPortHolderToRelease(std::uint16_t port,
                                     std::chrono::steady_clock::time_point deadline,
                                     const StopToken& stop);

}  // namespace zorva
