#pragma once
// The plug-in's side of the port hand-over with a running ZorvaLauncher.

#include "platform/Event.h"

namespace zorva {

// Tells a launcher listening on "ServerPort" to give the port up, then
// waits RELEASE_PAUSE for it to let go (less when `stop` is requested). Does
// nothing when nobody listens. Any thread.
void ReleaseLauncherPort();
void ReleaseLauncherPort(const StopToken& stop);

}  // namespace zorva
