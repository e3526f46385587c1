#pragma once
// One IPv4 TCP socket and its last error, with Windows Sockets error numbers.
//
// Built twice from this one source: the PC build (plug-in, launcher, player
// host) and the handheld build (client), selected by ZORVA_HANDHELD_BUILD.
// The handheld build applies no send/receive time-outs, counts bytes and
// returns UTF-16 texts.
//
// Thread rules: one thread may receive while another sends on the same
// object, and any thread may Close() it; a Close() wakes a call blocked in
// another thread, which then fails. A descriptor is never used after another
// thread closed it, even if the system has handed its number out again.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/StopSignal.h"

namespace zorva {

#ifdef ZORVA_HANDHELD_BUILD
using NetText = std::u16string;
#else
using NetText = std::string;  // UTF-8
#endif

using SocketHandle = int;
inline constexpr SocketHandle INVALID_SOCKET_HANDLE = -1;

inline constexpr int NETERR_NONE = 0;
inline constexpr int NETERR_TIMEOUT = 1;
inline constexpr int NETERR_BAD_HANDLE = 2;

// Windows Sockets numbers under which platform errors are reported.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;

inline constexpr int IPPROTO_TCP_NUMBER = 6;

// Time-outs are whole seconds, as the socket options take them; none waits
// until the call is decided.
inline constexpr std::chrono::seconds NO_TIMEOUT{0};

class CNetSocket {
public:
    CNetSocket();
    virtual ~CNetSocket();
    CNetSocket(const CNetSocket&) = delete;
    CNetSocket& operator=(const CNetSocket&) = delete;

    bool Listen(std::uint16_t port);
    SocketHandle Accept();
    void Attach(SocketHandle handle);
    // A connect waits until it is decided, `timeout` passes or `stop` is
    // requested (also before it began); a stopped one fails with WSAEINTR
    // and holds no socket. The name lookup itself cannot be stopped.
    bool Connect(const char* host, std::uint16_t port, std::chrono::seconds timeout, int protocol,
                 const StopSignal* stop = nullptr);
    bool ConnectAddress(std::uint32_t addressNetworkOrder, std::uint16_t port,
                        std::chrono::seconds timeout, int protocol,
                        const StopSignal* stop = nullptr);
    int Receive(void* buffer, int length, std::chrono::seconds timeout);
    // A time-out before any byte moved keeps the connection (NETERR_TIMEOUT);
    // one part-way through closes it (WSAETIMEDOUT), since the stream can no
    // longer be framed. The same holds for SendExact.
    int ReceiveExact(void* buffer, int length, std::chrono::seconds timeout);
    int Send(const void* data, int length, std::chrono::seconds timeout);
    int SendExact(const void* data, int length, std::chrono::seconds timeout);
    bool Close();
    int LastError() const;
    NetText ErrorText() const;
    bool PeerAddress(std::uint32_t& addressNetworkOrder, std::uint16_t& port);
    // This end's address and port; false when no socket is held. Leaves the
    // last error alone.
    bool LocalAddress(std::uint32_t& addressNetworkOrder, std::uint16_t& port) const;
    // This end's port; 0 when no socket is held or it has none yet. Leaves
    // the last error alone.
    std::uint16_t LocalPort() const;
    // True once the peer has closed or reset the connection, or when no
    // socket is held; unread data does not count. Does not block and leaves
    // the last error alone.
    bool PeerClosed() const;
#ifdef ZORVA_HANDHELD_BUILD
    std::uint32_t ByteCount(bool sent) const;
#endif

private:
    struct State;
    std::unique_ptr<State> state_;  // pimpl keeps the locking out of the header
};

// The system's own message for a Windows Sockets code, or
// "Unbekannter Fehler (Code: %08x (%d)".
NetText SystemErrorText(int code);

// ErrorText() for a given code: this build's fixed texts, else SystemErrorText.
NetText ErrorTextFor(int code);

namespace net_detail {
// A system message up to its first carriage return or line feed.
std::string_view FirstLine(std::string_view text);
}  // namespace net_detail

}  // namespace zorva
