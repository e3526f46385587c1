#pragma once
// The real zorva-player with gen_Zorva on a free loopback port, in a
// temporary settings store, and a client's view of its status records.
// Test thread only.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "protocol/StatusRecord.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TestWorld.h"

namespace zorva::test {

class PlayerWithPlugin {
public:
    // False when the programs are not built.
    static bool Available();

    // zorva-player --headless MUSIC, the plug-in admitting 127.0.0.1.
    void Start(const std::string& music, std::map<std::string, std::string> environment = {});
    // The same with its window on the X display `display`.
    void StartWindowed(const std::string& music, const std::string& display,
                       std::map<std::string, std::string> environment = {});
    // SIGTERM; the exit status (nullopt when it did not end in time).
    std::optional<int> Stop();

    // Connects (the server may still be starting) and takes the greeting.
    bool ConnectGreeted(LoopbackPeer& client);

    const IsolatedEnvironment& Env() const { return env_; }
    std::uint16_t Port() const { return port_; }
    ChildProcess& Process() { return *player_; }

private:
    IsolatedEnvironment env_;
    std::uint16_t port_ = FreeTcpPort();
    std::unique_ptr<ChildProcess> player_;
};

}  // namespace zorva::test
