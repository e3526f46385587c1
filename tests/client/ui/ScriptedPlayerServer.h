#pragma once
// A stand-in for the plug-in on 127.0.0.1: accepts one client at a time,
// greets it, sends the status records it is told to, and records every
// 6-byte command it receives. The test's thread drives it; one worker
// thread accepts and reads.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "protocol/Packet.h"
#include "protocol/StatusRecord.h"

namespace zorva::test {

class ScriptedPlayerServer {
public:
    explicit ScriptedPlayerServer(std::uint32_t playerVersion = 0x5012);
    ~ScriptedPlayerServer();
    ScriptedPlayerServer(const ScriptedPlayerServer&) = delete;
    ScriptedPlayerServer& operator=(const ScriptedPlayerServer&) = delete;

    std::uint16_t Port() const { return port_; }
    int ConnectionCount() const { return connections_; }
    bool ClientConnected() const;

    // Sends to the current client; false without one.
    bool SendStatus(const StatusRecord& record);
    bool SendBytes(const std::vector<std::uint8_t>& bytes);
    // Drops the current client, as a player that quits does.
    void DropClient();

    std::vector<CommandPacket> Commands() const;
    // Waits (up to 10 s) until at least `count` commands have arrived.
    bool WaitForCommands(std::size_t count) const;
    bool WaitForConnection(int count = 1) const;

private:
    void Serve();

    std::uint16_t port_ = 0;
    int listener_ = -1;
    const std::uint32_t playerVersion_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int client_ = -1;                      // guarded by mutex_
    std::vector<CommandPacket> commands_;  // guarded by mutex_
    std::thread worker_;
};

}  // namespace zorva::test
