/*
 * Provides the loopback doubles and packet builders for the client connection tests. FakeServer
 * plays the plug-in on an ephemeral loopback TCP port, UdpReceiver catches wake-on-LAN datagrams,
 * and the small builders wrap the protocol encoders. RecordingObserver logs display states and can
 * park the receive thread inside a playlist choice. ConnectionTest wires all of them together: its
 * constructor points the settings at the fake server and creates the connection. Its destructor
 * releases any parked choice before closing, so the reader is not left blocked there.
 */
#include "tests/client/core/ConnectionFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>

#include <array>

#include "protocol/Packet.h"

namespace zorva::test {

namespace {

// One ten-second limit bounds every poll here, so a broken test fails instead of hanging.
constexpr std::chrono::milliseconds WAIT{10000};

// True only when data or an end of stream becomes readable within WAIT; a timeout or a poll error
// gives false.
bool WaitReadable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(WAIT.count())) == 1;
}

int BoundLoopbackSocket(int type, std::uint16_t& port) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ADD_FAILURE() << "cannot bind a loopback socket";
        return fd;
    }
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

FakeServer::FakeServer() {
    listener_ = BoundLoopbackSocket(SOCK_STREAM, port_);
    if (::listen(listener_, 4) != 0) {
        ADD_FAILURE() << "cannot listen";
    }
}

FakeServer::~FakeServer() {
    CloseClient();
    ::close(listener_);
}

// Drops any earlier client first, so the server holds at most one, then waits up to WAIT for a
// pending connect.
bool FakeServer::Accept() {
    CloseClient();
    if (!WaitReadable(listener_)) {
        return false;
    }
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
}

void FakeServer::Write(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE ending the
        // test process. The loop resumes after partial sends.
        const ssize_t n = ::send(client_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            ADD_FAILURE() << "write to the client failed";
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

Bytes FakeServer::Read(std::size_t count) {
    Bytes bytes;
    std::array<std::uint8_t, 4096> chunk{};
    // Each recv is capped at the bytes still wanted, so nothing past count is consumed. A close,
    // an error or a WAIT without data returns fewer bytes.
    while (bytes.size() < count && WaitReadable(client_)) {
        const ssize_t n =
            ::recv(client_, chunk.data(), std::min(chunk.size(), count - bytes.size()), 0);
        if (n <= 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    return bytes;
}

bool FakeServer::ClientClosed() {
    std::uint8_t byte;
    // Discards pending bytes until recv reports end of stream or an error. It is false only if
    // WAIT passes with the socket still open, and it consumes whatever data was queued.
    while (WaitReadable(client_)) {
        const ssize_t n = ::recv(client_, &byte, 1, 0);
        if (n <= 0) {
            return true;
        }
    }
    return false;
}

void FakeServer::CloseClient() {
    if (client_ >= 0) {
        ::close(client_);
        client_ = -1;
    }
}

UdpReceiver::UdpReceiver() {
    fd_ = BoundLoopbackSocket(SOCK_DGRAM, port_);
}

UdpReceiver::~UdpReceiver() {
    ::close(fd_);
}

std::optional<Bytes> UdpReceiver::Receive() {
    if (!WaitReadable(fd_)) {
        return std::nullopt;
    }
    // A 2048-byte buffer; the wake datagram the tests expect is 102 bytes.
    Bytes bytes(2048);
    const ssize_t n = ::recv(fd_, bytes.data(), bytes.size(), 0);
    if (n < 0) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
}

Bytes Header(std::uint16_t code, std::uint16_t length) {
    const auto header = EncodeHeader({code, length});
    return Bytes(header.begin(), header.end());
}

Bytes Hello(std::uint32_t version) {
    const auto hello = EncodeHello(version);
    return Bytes(hello.begin(), hello.end());
}

Bytes StatusPacket(const StatusRecord& record) {
    // 8192-byte scratch space. BuildStatusPacket returns 0 for a record that does not fit, which
    // is flagged here and yields an empty packet.
    Bytes buffer(8192);
    const std::uint16_t size = BuildStatusPacket(record, buffer);
    EXPECT_GT(size, 0) << "record does not fit";
    buffer.resize(size);
    return buffer;
}

Bytes Entry(const std::string& title) {
    // The length is the title's byte count, and no zero terminator follows.
    Bytes bytes = Header(PKT_PLAYLIST_ENTRY, static_cast<std::uint16_t>(title.size()));
    bytes.insert(bytes.end(), title.begin(), title.end());
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Logs the connection's display state at each repaint, but only while a connection is being
// watched.
void RecordingObserver::RepaintNow() {
    std::lock_guard lock(mutex_);
    if (connection_) {
        states_.push_back(connection_->DisplayState());
    }
}

// Stores the list, then blocks while hold_ is set. The wait releases the mutex, so the test can
// still read Playlists and lift the hold. The stored choice_ is returned, nullopt unless
// ChooseEntry set one.
std::optional<std::uint32_t> RecordingObserver::PickPlaylistEntry(
    std::vector<std::u16string> entries) {
    std::unique_lock lock(mutex_);
    playlists_.push_back(std::move(entries));
    released_.wait(lock, [&] { return !hold_; });
    return choice_;
}

void RecordingObserver::HoldPlaylistChoice(bool hold) {
    {
        std::lock_guard lock(mutex_);
        hold_ = hold;
    }
    released_.notify_all();
}

void RecordingObserver::ChooseEntry(std::optional<std::uint32_t> choice) {
    std::lock_guard lock(mutex_);
    choice_ = choice;
}

std::vector<int> RecordingObserver::States() const {
    std::lock_guard lock(mutex_);
    return states_;
}

std::vector<std::vector<std::u16string>> RecordingObserver::Playlists() const {
    std::lock_guard lock(mutex_);
    return playlists_;
}

// Wake packets are aimed at udp's address so UdpReceiver can catch them. The settings target the
// fake server's port on 127.0.0.1.
ConnectionTest::ConnectionTest() : wakeOnLan(prompter, udp.Destination()) {
    ConnectionSettings target;
    target.remoteHost = u"127.0.0.1";
    target.remotePort = server.Port();
    settings.Set(target);
    connection = std::make_unique<ClientConnection>(prompter, observer, settings, wakeOnLan);
    observer.Watch(connection.get());
}

ConnectionTest::~ConnectionTest() {
    observer.HoldPlaylistChoice(false);
    connection->CloseConnection();
    observer.Watch(nullptr);
}

// Returns only once the server has accepted, the display shows DISPLAY_WAITING and the connection
// reports itself connected.
void ConnectionTest::ConnectToServer() {
    connection->StartConnect();
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(WaitUntil([&] { return connection->DisplayState() == DISPLAY_WAITING; }));
    ASSERT_TRUE(connection->Connected());
}

// Waits on the accepted-record counter rather than on field values, so resending an identical
// record is still detected.
void ConnectionTest::SendStatusAndWait(const StatusRecord& record) {
    const std::uint64_t before = connection->AcceptedStatusCount();
    server.Write(StatusPacket(record));
    ASSERT_TRUE(WaitUntil([&] { return connection->AcceptedStatusCount() > before; }));
}

// True once at least count prompt texts have been recorded within WAIT.
bool ConnectionTest::WaitForPrompts(std::size_t count) {
    return WaitUntil([&] { return prompter.Texts().size() >= count; });
}

}  // namespace zorva::test
