#pragma once
// A scripted plug-in on loopback and a client connection wired to test
// doubles. Used from the test's main thread (the observer is called from the
// client's workers and is thread-safe).

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/core/ClientConnection.h"
#include "client/core/WakeOnLan.h"
#include "platform/ScriptedPrompter.h"
#include "protocol/StatusRecord.h"
#include "tests/client/ReadGate.h"
#include "tests/support/SampleStatus.h"
#include "tests/support/TestWorld.h"

namespace zorva::test {

using Bytes = std::vector<std::uint8_t>;

// A listening socket on 127.0.0.1 that accepts one client at a time, writes
// scripted bytes and reads what the client sends.
class FakeServer {
public:
    FakeServer();
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    std::uint16_t Port() const { return port_; }
    // Waits up to 10 s for the next client.
    bool Accept();
    void Write(const Bytes& bytes);
    // Reads exactly `count` bytes within 10 s; fewer when the client closed.
    Bytes Read(std::size_t count);
    // True once the client has closed its end (waits up to 10 s).
    bool ClientClosed();
    void CloseClient();

private:
    int listener_ = -1;
    int client_ = -1;
    std::uint16_t port_ = 0;
};

// A UDP socket on 127.0.0.1 that the Wake-on-LAN sender is pointed at.
class UdpReceiver {
public:
    UdpReceiver();
    ~UdpReceiver();
    UdpReceiver(const UdpReceiver&) = delete;
    UdpReceiver& operator=(const UdpReceiver&) = delete;

    UdpDestination Destination() const { return {0x7F000001u, port_}; }
    // The next datagram, waiting up to 10 s; nullopt when none came.
    std::optional<Bytes> Receive();

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

Bytes Header(std::uint16_t code, std::uint16_t length);
Bytes Hello(std::uint32_t version);
Bytes StatusPacket(const StatusRecord& record);
Bytes Entry(const std::string& title);
Bytes Concat(std::initializer_list<Bytes> parts);

// Settings a test sets; `gate` holds reads back when a test needs it.
class FixedSettings : public ConnectionSettingsSource {
public:
    ConnectionSettings Read() const override {
        gate.Pass();
        std::lock_guard lock(mutex_);
        return settings_;
    }
    void Set(ConnectionSettings settings) {
        std::lock_guard lock(mutex_);
        settings_ = std::move(settings);
    }

    ReadGate gate;

private:
    mutable std::mutex mutex_;
    ConnectionSettings settings_;  // guarded by mutex_
};

// Records the display state at every repaint and answers playlist choices.
class RecordingObserver : public ConnectionObserver {
public:
    void Watch(const ClientConnection* connection) {
        std::lock_guard lock(mutex_);
        connection_ = connection;
    }
    void RepaintNow() override;
    std::optional<std::uint32_t> PickPlaylistEntry(std::vector<std::u16string> entries) override;

    void ChooseEntry(std::optional<std::uint32_t> choice);
    // While held, PickPlaylistEntry blocks (as an open dialog does).
    void HoldPlaylistChoice(bool hold);
    std::vector<int> States() const;
    // The entry lists offered so far, one per playlist stream.
    std::vector<std::vector<std::u16string>> Playlists() const;

private:
    const ClientConnection* connection_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<int> states_;                             // guarded by mutex_
    std::vector<std::vector<std::u16string>> playlists_;  // guarded by mutex_
    std::optional<std::uint32_t> choice_;                 // guarded by mutex_
    bool hold_ = false;                                   // guarded by mutex_
    std::condition_variable released_;
};

// A client connection pointed at a FakeServer, with a scripted prompter and a
// temporary settings store.
class ConnectionTest : public ::testing::Test {
protected:
    ConnectionTest();
    ~ConnectionTest() override;

    // Connects and accepts on the server side; waits for DISPLAY_WAITING.
    void ConnectToServer();
    // Writes `packet` and waits until the client accepted one more record.
    void SendStatusAndWait(const StatusRecord& record);
    std::vector<std::string> Texts() const { return prompter.Texts(); }
    bool WaitForPrompts(std::size_t count);

    IsolatedEnvironment environment;
    FakeServer server;
    UdpReceiver udp;
    ScriptedPrompter prompter;
    RecordingObserver observer;
    FixedSettings settings;
    WakeOnLanSender wakeOnLan;
    std::unique_ptr<ClientConnection> connection;
};

}  // namespace zorva::test
