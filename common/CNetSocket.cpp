// CNetSocket on POSIX sockets, one source for the PC and the handheld build.
//
// Descriptor lifetime: the held descriptor sits in a shared_ptr under
// State::mutex, and every call holds its own copy while it works. Close()
// drops the object's copy after shutdown(SHUT_RDWR), which wakes a recv() or
// accept() blocked in another thread; close(2) runs only when the last copy
// goes, so no call ever uses a number the system has since handed out again.

#include "common/CNetSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "common/ThreadSafety.h"

#ifdef ZORVA_HANDHELD_BUILD
#include "protocol/AnsiText.h"
#endif

namespace zorva {
namespace {

// Windows Sockets numbers the header does not name.
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAELOOP = 10062;
constexpr int WSAENAMETOOLONG = 10063;

// An errno without a Windows Sockets counterpart is kept as this base + errno,
// clear of the class's own codes and of the Windows Sockets range.
constexpr int UNMAPPED_ERRNO_BASE = 20000;
constexpr int UNMAPPED_ERRNO_LIMIT = 21000;

struct ErrnoCode {
    int err;
    int wsa;
};

// The first row for a Windows Sockets number is the one its text comes from.
constexpr ErrnoCode ERRNO_CODES[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAEBADF},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EWOULDBLOCK, WSAEWOULDBLOCK},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    // Linux reports a send on a connection the peer has reset as EPIPE.
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

int WsaFromErrno(int err) {
    if (err == 0) {
        return NETERR_NONE;
    }
    for (const ErrnoCode& row : ERRNO_CODES) {
        if (row.err == err) {
            return row.wsa;
        }
    }
    return UNMAPPED_ERRNO_BASE + err;
}

int ErrnoFromWsa(int code) {
    for (const ErrnoCode& row : ERRNO_CODES) {
        if (row.wsa == code) {
            return row.err;
        }
    }
    if (code > UNMAPPED_ERRNO_BASE && code < UNMAPPED_ERRNO_LIMIT) {
        return code - UNMAPPED_ERRNO_BASE;
    }
    return 0;
}

int WsaFromResolver(int rc) {
    switch (rc) {
        case EAI_NONAME:
            return WSAHOST_NOT_FOUND;
#ifdef EAI_NODATA
        case EAI_NODATA:
            return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
        case EAI_ADDRFAMILY:
            return WSANO_DATA;
#endif
        case EAI_AGAIN:
            return WSATRY_AGAIN;
        case EAI_MEMORY:
            return WSAENOBUFS;
        case EAI_SYSTEM:
            return WsaFromErrno(errno);
        default:
            return WSANO_RECOVERY;
    }
}

int ResolverFromWsa(int code) {
    switch (code) {
        case WSAHOST_NOT_FOUND:
            return EAI_NONAME;
        case WSATRY_AGAIN:
            return EAI_AGAIN;
        case WSANO_RECOVERY:
            return EAI_FAIL;
#ifdef EAI_NODATA
        case WSANO_DATA:
            return EAI_NODATA;
#endif
        default:
            return 0;
    }
}

// Like WSAGetLastError: the error of the last failing platform call on this
// thread, which a call on an object without a socket reports.
thread_local int t_platformError = NETERR_NONE;

// Closes its descriptor once the object and every call in progress let go.
struct Descriptor {
    explicit Descriptor(int handle) : fd(handle) {}
    ~Descriptor() { ::close(fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    const int fd;
};

using Lease = std::shared_ptr<Descriptor>;

void ShutDown(const Lease& lease) {
    if (lease) {
        ::shutdown(lease->fd, SHUT_RDWR);  // also fails harmlessly when never connected
    }
}

sockaddr_in Ipv4Address(std::uint32_t addressNetworkOrder, std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = addressNetworkOrder;
    return address;
}

enum class ConnectWait { Connected, TimedOut, Stopped, Failed };

// Waits for a connect in progress (NO_TIMEOUT: until it is decided) or for
// `stop`. A socket that turns writable may still have failed, so the pending
// error decides.
ConnectWait AwaitConnect(int fd, std::chrono::seconds limit, int& err, const StopSignal* stop) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        int wait = -1;
        if (limit > NO_TIMEOUT) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            wait = static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
        }
        pollfd watched[2] = {{fd, POLLOUT, 0}, {stop ? stop->Fd() : -1, POLLIN, 0}};
        const int ready = ::poll(watched, 2, wait);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            err = errno;
            return ConnectWait::Failed;
        }
        if ((watched[1].revents & POLLIN) != 0) {
            return ConnectWait::Stopped;
        }
        if (ready == 0) {
            return ConnectWait::TimedOut;
        }
        int pending = 0;
        socklen_t size = sizeof pending;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) != 0) {
            err = errno;
            return ConnectWait::Failed;
        }
        if (pending != 0) {
            err = pending;
            return ConnectWait::Failed;
        }
        return ConnectWait::Connected;
    }
}

bool IsTransientAcceptError(int err) {
    // Linux hands errors of a connection still in the queue to accept(); they
    // say nothing about the listening socket.
    switch (err) {
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
        case ENETDOWN:
        case ENOPROTOOPT:
        case EHOSTDOWN:
        case ENONET:
        case EHOSTUNREACH:
        case EOPNOTSUPP:
        case ENETUNREACH:
            return true;
        default:
            return false;
    }
}

#ifndef ZORVA_HANDHELD_BUILD
// Reads the option back first and writes it only when it differs, so a
// connection that always uses one time-out sets it once.
bool ApplyTimeout(int fd, int option, std::chrono::seconds timeout) {
    timeval current{};
    socklen_t size = sizeof current;
    if (::getsockopt(fd, SOL_SOCKET, option, &current, &size) != 0) {
        return false;
    }
    using std::chrono::microseconds;
    const microseconds wanted = timeout;
    if (std::chrono::seconds(current.tv_sec) + microseconds(current.tv_usec) == wanted) {
        return true;
    }
    const timeval whole{static_cast<time_t>(timeout.count()), 0};
    return ::setsockopt(fd, SOL_SOCKET, option, &whole, sizeof whole) == 0;
}
#endif

NetText FromUtf8(std::string_view text) {
#ifdef ZORVA_HANDHELD_BUILD
    return Utf8ToUtf16(text);
#else
    return NetText(text);
#endif
}

}  // namespace

// Any thread; see the header's thread rules.
struct CNetSocket::State {
    Mutex mutex;
    Lease held GUARDED_BY(mutex);  // empty: the object holds no socket
    std::atomic<int> lastError{NETERR_NONE};
    std::atomic<std::uint32_t> bytesReceived{0};
    std::atomic<std::uint32_t> bytesSent{0};

    Lease Current() {
        std::lock_guard lock(mutex);
        return held;
    }

    bool Holds(const Lease& lease) {
        std::lock_guard lock(mutex);
        return held == lease;
    }

    Lease Release() {
        std::lock_guard lock(mutex);
        return std::exchange(held, nullptr);
    }

    // Takes over a descriptor; a socket held before is closed.
    Lease Install(int fd) {
        Lease fresh = std::make_shared<Descriptor>(fd);
        Lease old;
        {
            std::lock_guard lock(mutex);
            old = std::exchange(held, fresh);
        }
        ShutDown(old);
        return fresh;
    }

    // Closes `lease` if it is still the object's socket. A call that fails
    // after another thread has closed and replaced it leaves the new one alone.
    void Retire(const Lease& lease) {
        {
            std::lock_guard lock(mutex);
            if (held != lease) {
                return;
            }
            held.reset();
        }
        ShutDown(lease);
    }

    void Record(int code) {
        t_platformError = code;
        lastError.store(code);
    }

    void RecordErrno(int err) { Record(WsaFromErrno(err)); }

    void RecordCurrent() { lastError.store(t_platformError); }

    // After an exact transfer failed. A time-out part-way through a packet
    // leaves the stream where no caller can find the next packet again, so
    // the connection ends as if the platform had timed it out.
    void EndIfMidPacket(const Lease& lease, int moved) {
        if (moved > 0 && lastError.load() == NETERR_TIMEOUT && t_platformError == WSAETIMEDOUT) {
            Record(WSAETIMEDOUT);
            Retire(lease);
        }
    }

    void Fail(const Lease& lease, int err) {
        RecordErrno(err);
        Retire(lease);
    }

    // Repeats `step(moved, left)`, one Receive or Send, until `length` bytes
    // have moved; made once also for a length of 0.
    template <typename Step>
    int MoveExact(int length, Step step) {
        assert(length >= 0);
        const Lease lease = Current();
        if (!lease) {
            RecordCurrent();
            return -1;
        }
        int total = 0;
        do {
            const int moved = step(total, length - total);
            if (moved < 0) {
                EndIfMidPacket(lease, total);
                return -1;
            }
            total += moved;
        } while (total < length);
        return total;
    }

    // The socket a receive or send runs on, with its time-out (`option`)
    // applied; null, with the error recorded, when there is none or the
    // time-out cannot be set.
    Lease ForTransfer(int option, std::chrono::seconds timeout) {
        Lease lease = Current();
        if (!lease) {
            RecordCurrent();
            return nullptr;
        }
#ifdef ZORVA_HANDHELD_BUILD
        (void)option;  // the handheld applies no send or receive time-out
        (void)timeout;
#else
        if (!ApplyTimeout(lease->fd, option, timeout)) {
            Fail(lease, errno);
            return nullptr;
        }
#endif
        return lease;
    }

    // Steps 4 to 6 of a receive or send: `result` and `err` are the call's.
    int Finish(const Lease& lease, ssize_t result, int err, std::atomic<std::uint32_t>& counter) {
        if (result > 0) {
#ifdef ZORVA_HANDHELD_BUILD
            counter.fetch_add(static_cast<std::uint32_t>(result));
#else
            (void)counter;
#endif
            return static_cast<int>(result);
        }
        if (result < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
            // The socket's time-out ran out; the connection stays usable.
            t_platformError = WSAETIMEDOUT;
            lastError.store(NETERR_TIMEOUT);
            return -1;
        }
        if (result == 0) {
            lastError.store(NETERR_NONE);  // orderly close by the peer
            Retire(lease);
            return -1;
        }
        Fail(lease, err);
        return -1;
    }
};

CNetSocket::CNetSocket() : state_(std::make_unique<State>()) {}

CNetSocket::~CNetSocket() {
    ShutDown(state_->Release());
}

bool CNetSocket::Listen(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP_NUMBER);
    if (fd < 0) {
        state_->RecordErrno(errno);
        ShutDown(state_->Release());
        return false;
    }
    const Lease lease = state_->Install(fd);
    // Linux, unlike Windows, refuses the port while a closed connection of
    // an earlier listener waits out TIME_WAIT; this option lifts only that.
    // A port that another socket listens on is refused all the same.
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    const sockaddr_in address = Ipv4Address(htonl(INADDR_ANY), port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        state_->Fail(lease, errno);
        return false;
    }
    return true;
}

SocketHandle CNetSocket::Accept() {
    const Lease lease = state_->Current();
    if (!lease) {
        state_->RecordCurrent();
        return INVALID_SOCKET_HANDLE;
    }
    for (;;) {
        const int fd = ::accept4(lease->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            return fd;
        }
        const int err = errno;
        if (IsTransientAcceptError(err) && state_->Holds(lease)) {
            continue;
        }
        state_->Fail(lease, err);
        return INVALID_SOCKET_HANDLE;
    }
}

void CNetSocket::Attach(SocketHandle handle) {
    if (handle == INVALID_SOCKET_HANDLE) {
        ShutDown(state_->Release());
        return;
    }
    state_->Install(handle);
}

bool CNetSocket::Connect(const char* host, std::uint16_t port, std::chrono::seconds timeout,
                         int protocol, const StopSignal* stop) {
    if (host == nullptr) {
        state_->Record(WSAEFAULT);
        return false;
    }
    // inet_addr's rules: shortened forms such as 127.1 count as dotted, and
    // 255.255.255.255 does not (it is INADDR_NONE).
    const in_addr_t dotted = ::inet_addr(host);
    if (dotted != INADDR_NONE) {
        return ConnectAddress(dotted, port, NO_TIMEOUT, IPPROTO_TCP_NUMBER, stop);
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host, nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        state_->Record(rc != 0 ? WsaFromResolver(rc) : WSAHOST_NOT_FOUND);
        return false;
    }
    sockaddr_in first{};
    std::memcpy(&first, found->ai_addr, std::min<std::size_t>(found->ai_addrlen, sizeof first));
    ::freeaddrinfo(found);
    return ConnectAddress(first.sin_addr.s_addr, port, timeout, protocol, stop);
}

bool CNetSocket::ConnectAddress(std::uint32_t addressNetworkOrder, std::uint16_t port,
                                std::chrono::seconds timeout, int protocol,
                                const StopSignal* stop) {
    Lease lease;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->held) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, protocol);
            if (fd >= 0) {
                state_->held = std::make_shared<Descriptor>(fd);
                lease = state_->held;
            } else {
                state_->RecordErrno(errno);
                return false;
            }
        }
    }
    if (!lease) {
        state_->RecordCurrent();  // refused: the held socket is left alone
        return false;
    }
    const int fd = lease->fd;
    const sockaddr_in target = Ipv4Address(addressNetworkOrder, port);
    const auto* targetAddress = reinterpret_cast<const sockaddr*>(&target);
    int err = 0;

    if (stop != nullptr && stop->StopRequested()) {
        state_->Record(WSAEINTR);
        state_->Retire(lease);
        return false;
    }
    if (timeout <= NO_TIMEOUT && stop == nullptr) {
        if (::connect(fd, targetAddress, sizeof target) != 0) {
            err = errno;
            // An interrupted blocking connect goes on in the background.
            if (err != EINTR ||
                AwaitConnect(fd, NO_TIMEOUT, err, nullptr) != ConnectWait::Connected) {
                state_->Fail(lease, err);
                return false;
            }
        }
        state_->lastError.store(NETERR_NONE);
        return true;
    }

    int nonBlocking = 1;
    if (::ioctl(fd, FIONBIO, &nonBlocking) != 0) {
        state_->Fail(lease, errno);
        return false;
    }
    if (::connect(fd, targetAddress, sizeof target) != 0) {
        err = errno;
        if (err != EINPROGRESS && err != EINTR) {
            state_->Fail(lease, err);
            return false;
        }
        switch (AwaitConnect(fd, timeout, err, stop)) {
            case ConnectWait::Connected:
                break;
            case ConnectWait::TimedOut:
                state_->lastError.store(NETERR_TIMEOUT);
                state_->Retire(lease);
                return false;
            case ConnectWait::Stopped:
                state_->Record(WSAEINTR);
                state_->Retire(lease);
                return false;
            case ConnectWait::Failed:
                state_->Fail(lease, err);
                return false;
        }
    }
    nonBlocking = 0;
    if (::ioctl(fd, FIONBIO, &nonBlocking) != 0) {
        state_->Fail(lease, errno);
        return false;
    }
    state_->lastError.store(NETERR_NONE);
    return true;
}

int CNetSocket::Receive(void* buffer, int length, std::chrono::seconds timeout) {
    assert(length >= 0);
    const Lease lease = state_->ForTransfer(SO_RCVTIMEO, timeout);
    if (!lease)
        return -1;
    // A receive of 0 bytes yields 0, which counts as an orderly close. Not
    // asked of the kernel: some (gVisor) block on it until data arrives.
    ssize_t result = 0;
    while (length != 0) {
        result = ::recv(lease->fd, buffer, static_cast<std::size_t>(length), 0);
        if (result >= 0 || errno != EINTR) {
            break;
        }
    }
    return state_->Finish(lease, result, errno, state_->bytesReceived);
}

int CNetSocket::ReceiveExact(void* buffer, int length, std::chrono::seconds timeout) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    return state_->MoveExact(
        length, [&](int moved, int left) { return Receive(bytes + moved, left, timeout); });
}

int CNetSocket::Send(const void* data, int length, std::chrono::seconds timeout) {
    assert(length >= 0);
    const Lease lease = state_->ForTransfer(SO_SNDTIMEO, timeout);
    if (!lease)
        return -1;
    ssize_t result = 0;
    do {
        // MSG_NOSIGNAL: a peer that went away must not raise SIGPIPE.
        result = ::send(lease->fd, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    } while (result < 0 && errno == EINTR);
    return state_->Finish(lease, result, errno, state_->bytesSent);
}

int CNetSocket::SendExact(const void* data, int length, std::chrono::seconds timeout) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    return state_->MoveExact(
        length, [&](int moved, int left) { return Send(bytes + moved, left, timeout); });
}

bool CNetSocket::Close() {
    const Lease old = state_->Release();
    if (!old) {
        state_->RecordCurrent();
    } else {
        ShutDown(old);
    }
    return state_->lastError.load() == NETERR_NONE;
}

int CNetSocket::LastError() const {
    return state_->lastError.load();
}

NetText CNetSocket::ErrorText() const {
    return ErrorTextFor(LastError());
}

bool CNetSocket::PeerAddress(std::uint32_t& addressNetworkOrder, std::uint16_t& port) {
    const Lease lease = state_->Current();
    if (!lease) {
        state_->lastError.store(NETERR_BAD_HANDLE);
        return false;
    }
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(lease->fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) {
        state_->Fail(lease, errno);
        return false;
    }
    addressNetworkOrder = peer.sin_addr.s_addr;
    port = ntohs(peer.sin_port);
    return true;
}

bool CNetSocket::LocalAddress(std::uint32_t& addressNetworkOrder, std::uint16_t& port) const {
    const Lease lease = state_->Current();
    sockaddr_in local{};
    socklen_t size = sizeof local;
    if (!lease || ::getsockname(lease->fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
        local.sin_family != AF_INET)
        return false;
    addressNetworkOrder = local.sin_addr.s_addr;
    port = ntohs(local.sin_port);
    return true;
}

std::uint16_t CNetSocket::LocalPort() const {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    return LocalAddress(address, port) ? port : 0;
}

bool CNetSocket::PeerClosed() const {
    const Lease lease = state_->Current();
    if (!lease) {
        return true;
    }
    pollfd watch{lease->fd, POLLRDHUP, 0};
    int ready;
    do {
        ready = ::poll(&watch, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (watch.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

#ifdef ZORVA_HANDHELD_BUILD
std::uint32_t CNetSocket::ByteCount(bool sent) const {
    return sent ? state_->bytesSent.load() : state_->bytesReceived.load();
}
#endif

namespace net_detail {
std::string_view FirstLine(std::string_view text) {
    return text.substr(0, text.find_first_of("\r\n"));
}
}  // namespace net_detail

NetText SystemErrorText(int code) {
    if (const int err = ErrnoFromWsa(code); err != 0) {
        char buffer[256];
        // GNU strerror_r: returns the text, which may not be in `buffer`.
        return FromUtf8(net_detail::FirstLine(::strerror_r(err, buffer, sizeof buffer)));
    }
    if (const int rc = ResolverFromWsa(code); rc != 0) {
        return FromUtf8(net_detail::FirstLine(::gai_strerror(rc)));
    }
    char fallback[64];
    std::snprintf(fallback, sizeof fallback, "Unbekannter Fehler (Code: %08x (%d)",
                  static_cast<unsigned>(code), code & 0xFFFF);
    return FromUtf8(fallback);
}

NetText ErrorTextFor(int code) {
    switch (code) {
        case NETERR_NONE:
            return FromUtf8("Unbekannter Fehler");
        case NETERR_TIMEOUT:
            return FromUtf8("Verbindungszeitlimit überschritten");
        case NETERR_BAD_HANDLE:
            return FromUtf8("Ungültiger Handle");
#ifdef ZORVA_HANDHELD_BUILD
        case WSAETIMEDOUT:
            return FromUtf8(
                "Ein Verbindungsversuch ist fehlgeschlagen, da die Gegenstelle nach einer "
                "bestimmten Zeitspanne nicht ordnungsgemäß reagiert hat, oder die hergestellte "
                "Verbindung war fehlerhaft, da der verbundene Host nicht reagiert hat.");
        case WSAECONNREFUSED:
            return FromUtf8(
                "Es konnte keine Verbindung hergestellt werden, da der Zielcomputer die "
                "Verbindung verweigerte.");
        case WSAEHOSTUNREACH:
            return FromUtf8("Der Host war bei einem Socketvorgang nicht erreichbar.");
        case WSAHOST_NOT_FOUND:
            return FromUtf8("Der angegebene Host ist unbekannt.");
#endif
        default:
            return SystemErrorText(code);
    }
}

}  // namespace zorva
