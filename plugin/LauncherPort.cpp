#include "plugin/LauncherPort.h"

#include "common/PeerAccess.h"
#include "common/SendOneHeader.h"
#include "plugin/ServerEnvironment.h"
#include "protocol/MessageCodes.h"

namespace zorva {

void ReleaseLauncherPort() {
    const StopToken never;
    ReleaseLauncherPort(never);
}

void ReleaseLauncherPort(const StopToken& stop) {
    CNetSocket launcher;
    if (SendOneHeader(launcher, "localhost", ReadConfiguredServerPort(), {CMD_RELEASE_PORT, 0}))
        stop.SleepFor(RELEASE_PAUSE);
}

}  // namespace zorva
