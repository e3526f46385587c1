#pragma once
// Who may use the server: the peer's dotted address and name, and the
// allowed-host rule that the plug-in (and the launcher) apply to them.
// Pure functions except the name lookups, which go through a NameLookup so
// that tests need not depend on the machine's resolver. Callable from any
// thread.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/DottedAddress.h"
#include "common/StopSignal.h"

namespace zorva {

// The C library's inet_addr rules: shortened and octal/hex forms such as
// "10.1" or "0x7f.1" parse; "255.255.255.255" does not (it is inet_addr's
// error value), nor does the empty text.
std::optional<std::uint32_t> ParseDottedAddress(std::string_view text);
bool IsDottedAddress(std::string_view text);

// Name lookups behind the peer check.
class NameLookup {
public:
    virtual ~NameLookup() = default;
    // The host name registered for the address, or nullopt.
    virtual std::optional<std::string> ReverseLookup(std::uint32_t addressNetworkOrder) = 0;
    // Every IPv4 address (network order) the name resolves to.
    virtual std::vector<std::uint32_t> ForwardLookup(const std::string& name) = 0;
    // Any thread: ends a lookup in progress, unresolved, and makes later
    // ones give up at once until Resume(). A lookup that cannot be
    // cancelled must be quick.
    virtual void Cancel() {}
    virtual void Resume() {}
};

// How long one lookup may take before the peer counts as unresolved. A
// resolver that answers at all answers well within this; one that does not
// would otherwise hold the caller for its own time-outs (5 s per try).
inline constexpr std::chrono::milliseconds NAME_LOOKUP_LIMIT{2000};
inline constexpr const char* RESOLVER_PROGRAM = "/usr/bin/getent";

// The machine's own resolver (hosts file, DNS, whatever the system is set up
// to ask; IPv4 addresses only). The resolver's library calls cannot be
// interrupted, so each lookup runs `program` (getent's arguments and output)
// as a child process, which is ended when `limit` passes or Cancel() is
// called.
// Thread-safe; lookups may run on several threads at once.
class ResolverLookup final : public NameLookup {
public:
    explicit ResolverLookup(std::chrono::milliseconds limit = NAME_LOOKUP_LIMIT,
                            std::string program = RESOLVER_PROGRAM);
    ~ResolverLookup() override;
    ResolverLookup(const ResolverLookup&) = delete;
    ResolverLookup& operator=(const ResolverLookup&) = delete;

    std::optional<std::string> ReverseLookup(std::uint32_t addressNetworkOrder) override;
    std::vector<std::uint32_t> ForwardLookup(const std::string& name) override;
    void Cancel() override;
    void Resume() override;

private:
    // The program's output, or nullopt when it could not run, failed, was
    // cut short, or said too much.
    std::optional<std::string> Run(const char* database, const std::string& key);

    const std::chrono::milliseconds limit_;
    const std::string program_;
    StopSignal cancel_;
};

// A ResolverLookup for callers that never cancel.
NameLookup& SystemNameLookup();

// The peer's host name for a dotted address, or the text unchanged when it
// is empty, "0.0.0.0", not an address, or has no confirmed name. A reverse
// name counts only when looking it up again yields the same address, so a
// peer cannot pass the check by naming itself in its own reverse zone.
std::string ResolvePeerName(const std::string& text, NameLookup& lookup);
std::string ResolvePeerName(const std::string& text);  // SystemNameLookup()

// An allowed host that is an address (IsDottedAddress) admits exactly that
// dotted address; any other allowed host admits every peer whose name
// contains it. Both texts lower case. An empty allowed host admits nobody.
bool IsPeerAdmitted(const std::string& allowedHostLower, const std::string& dottedAddress,
                    const std::string& peerNameLower);

// Who the peer of one connection is, worked out once when it is accepted and
// handed to whatever needs it: the access check and the shutdown notice.
struct PeerIdentity {
    std::string dotted;  // "a.b.c.d"
    std::uint16_t port = 0;
    // The confirmed host name as the resolver gives it, or `dotted` when
    // there is none. An address rule never reads a name, so none is looked
    // up for it.
    std::string name;
    bool admitted = false;
};

// IsPeerAdmitted's rule for the peer at address:port, looking its name up
// only for a name rule. A lookup cancelled from another thread leaves the
// peer without a name.
PeerIdentity IdentifyPeer(const std::string& allowedHostLower, std::uint32_t addressNetworkOrder,
                          std::uint16_t port, NameLookup& lookup);

// The server's port and allowed host as the plug-in derives them at start:
// TCP/IP mode ("ActiveSyncModeOff" non-zero) takes "ServerPort" and
// "RemoteHost"; ActiveSync mode listens on 4052 and admits only
// `computerName`. The host comes back lower-cased; empty means "serve
// nobody". Reads the PC's store (HKCU\Software\Oskavel\Zorva).
struct ServerSettings {
    std::uint16_t serverPort = 0;
    std::string allowedHost;
};
ServerSettings ReadServerSettings(const std::string& computerName);

// "ServerPort" (default 4052) in either mode: the port a launcher listens on.
std::uint16_t ReadConfiguredServerPort();

inline constexpr const char* ZORVA_KEY_PATH = "Software\\Oskavel\\Zorva";

}  // namespace zorva
