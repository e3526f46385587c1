#pragma once
// The plug-in's settings a test writes before it runs the plug-in, the
// launcher or the player that hosts it.

#include <cstdint>
#include <string>

namespace zorva::test {

// TCP/IP mode admitting `remoteHost`, the first run done, serving on
// `port`, written into the PC's store `storeFile` (empty: the environment's,
// as the programs find it). False when the store cannot be written.
bool WritePluginSettings(std::uint16_t port, const std::string& remoteHost = "127.0.0.1",
                         const std::string& storeFile = {});

}  // namespace zorva::test
