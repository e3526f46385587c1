/*
 * Carries out the plug-in's side of the port hand-over. ReleaseLauncherPort sends one release
 * header to the configured port and then pauses. AskPortHolderToRelease sends the same header to a
 * loopback port and then polls, in the callback it gives SendOneHeader, until the holder closes
 * the connection, stays quiet after taking the request, the deadline passes or a stop is
 * requested. The TCP socket table tells a request the holder has taken from one still in its
 * accept queue.
 */
#include "plugin/LauncherPort.h"

#include <arpa/inet.h>

#include "common/PeerAccess.h"
#include "common/SendOneHeader.h"
#include "common/TcpSocketTable.h"
#include "plugin/ServerEnvironment.h"
#include "protocol/MessageCodes.h"

namespace zorva {
namespace {

// Whether the holder of `port` has yet to accept the connection from our
// `localPort`: its end has no inode while it waits in the accept queue. A
// connection that cannot be found counts as waiting.
bool WaitsForAccept(std::uint16_t port, std::uint16_t localPort) {
    const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
    const auto holderEnd =
        FindTcpSocket({loopback, port}, {loopback, localPort}, TcpState::Established);
    // A connection that is not found counts as still queued, so Ignored is given only for a
    // request the holder surely took.
    return !holderEnd || holderEnd->inode == 0;
}

}  // namespace

void ReleaseLauncherPort() {
    CNetSocket launcher;
    // The pause follows only a send that went out, so with nobody listening there is no wait.
    if (SendOneHeader(launcher, "localhost", ReadConfiguredServerPort(), {CMD_RELEASE_PORT, 0}))
        StopToken().SleepFor(RELEASE_PAUSE);
}

ReleaseAnswer AskPortHolderToRelease(std::uint16_t port,
                                     std::chrono::steady_clock::time_point deadline,
                                     const StopToken& stop) {
    // Refused is the answer left when the callback never runs.
    ReleaseAnswer answer = ReleaseAnswer::Refused;
    CNetSocket request;
    SendOneHeader(request, "127.0.0.1", port, {CMD_RELEASE_PORT, 0}, [&] {
        const auto quietLimit = std::chrono::steady_clock::now() + RELEASE_PAUSE;
        const std::uint16_t localPort = request.LocalPort();
        for (;;) {
            if (request.PeerClosed()) {
                answer = ReleaseAnswer::Released;
                return;
            }
            const auto now = std::chrono::steady_clock::now();
            // A close is checked first, so it wins even at the deadline. With a 20 s deadline, a
            // holder that took the request and stayed quiet gives Ignored after 500 ms, while one
            // that never accepted gives Unanswered at 20 s.
            if (now >= quietLimit && !WaitsForAccept(port, localPort)) {
                answer = ReleaseAnswer::Ignored;
                return;
            }
            if (now >= deadline) {
                answer = ReleaseAnswer::Unanswered;
                return;
            }
            // SleepFor returns false when a stop is requested.
            if (!stop.SleepFor(RELEASE_ANSWER_POLL)) {
                answer = ReleaseAnswer::Stopped;
                return;
            }
        }
    });
    return answer;
}

}  // namespace zorva
