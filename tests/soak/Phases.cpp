#include "Phases.h"

#include <thread>

#include "protocol/ByteOrder.h"
#include "protocol/MessageCodes.h"
#include "tests/support/LoopbackPeer.h"
#include "tests/support/TestWorld.h"

namespace zorva::soak {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::Header;
using test::LoopbackPeer;

constexpr auto REPLY_TIMEOUT = 10s;
constexpr std::uint16_t UNKNOWN_CODE = 0x1234;
// Offset of the volume in a status payload: the twelfth integer.
constexpr std::size_t VOLUME_OFFSET = 11 * 4;
constexpr std::uint32_t FINAL_VOLUME = 77;
// The whole command burst, answers included, even against a sanitizer build.
constexpr auto BURST_LIMIT = 120s;

Bytes Command(std::uint16_t code, std::uint32_t argument = 0) {
    const auto packet = EncodeCommand({code, argument});
    return Bytes(packet.begin(), packet.end());
}

// The launcher closes its listener between connections, so a connect can
// be refused for a moment.
bool ConnectSoon(LoopbackPeer& peer, std::uint16_t port, int receiveBuffer = 0) {
    return test::WaitUntil([&] { return peer.Connect(port, receiveBuffer); }, REPLY_TIMEOUT);
}

// Connects and sends `bytes`, again when the launcher reset the connection
// first: it closes its listener whenever serving ends, which resets the
// connections still waiting in the queue.
bool SendToLauncher(LoopbackPeer& peer, std::uint16_t port, const Bytes& bytes) {
    return test::WaitUntil([&] { return ConnectSoon(peer, port) && peer.Send(bytes); },
                           REPLY_TIMEOUT);
}

bool Greeted(LoopbackPeer& peer, std::uint16_t port, int receiveBuffer = 0) {
    if (!ConnectSoon(peer, port, receiveBuffer))
        return false;
    const auto hello = peer.Read(HELLO_PACKET_SIZE, REPLY_TIMEOUT);
    return hello && DecodeHeader(hello->data()).code == PKT_HELLO;
}

// Skips packets until one with `code`; its payload stays unread.
std::optional<PacketHeader> SkipTo(LoopbackPeer& peer, std::uint16_t code) {
    for (;;) {
        const auto header = peer.ReadHeader(REPLY_TIMEOUT);
        if (!header || header->code == code)
            return header;
        if (header->length > 0 && !peer.Read(header->length, REPLY_TIMEOUT))
            return std::nullopt;
    }
}

// Runs `round` `count` times and stops at the first failure.
template <typename Round>
PhaseResult Repeat(int count, const char* what, Round round) {
    PhaseResult result;
    for (int i = 0; i < count; ++i) {
        if (!round(i)) {
            result.failure = std::string(what) + " failed in round " + std::to_string(i + 1);
            break;
        }
        ++result.done;
    }
    return result;
}

// One long silence, then `count` short ones, each on a connection of its own.
template <typename Connect>
PhaseResult SilentClients(int count, Connect connect) {
    return Repeat(count + 1, "silent client", [&](int i) {
        LoopbackPeer peer;
        if (!connect(peer))
            return false;
        std::this_thread::sleep_for(i == 0 ? LONG_SILENCE : SHORT_SILENCE);  // the silence itself
        return true;
    });
}

}  // namespace

bool PluginServes(std::uint16_t port) {
    LoopbackPeer peer;
    return Greeted(peer, port);
}

PhaseResult PluginConnectCycles(std::uint16_t port, int count) {
    return Repeat(count, "greeting", [&](int) {
        LoopbackPeer peer;
        return Greeted(peer, port);
    });
}

PhaseResult PluginBurst(std::uint16_t port, int count) {
    PhaseResult result;
    LoopbackPeer peer;
    if (!Greeted(peer, port)) {
        result.failure = "no greeting";
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + BURST_LIMIT;
    Bytes chunk;
    for (int i = 0; i < count; ++i) {
        // Volumes 100 to 199, never the final one.
        const Bytes command = Command(CMD_SET_VOLUME, 100 + static_cast<std::uint32_t>(i % 100));
        chunk.insert(chunk.end(), command.begin(), command.end());
        if (chunk.size() >= 6000 || i + 1 == count) {
            if (!peer.SendWhileReading(chunk, deadline)) {
                result.failure =
                    "send failed or overran the phase after " + std::to_string(i) + " commands";
                return result;
            }
            // The status records the burst's commands brought.
            peer.DropWholePackets();
            chunk.clear();
        }
    }
    if (!peer.SendWhileReading(Command(CMD_SET_VOLUME, FINAL_VOLUME), deadline)) {
        result.failure = "the last command was not taken";
        return result;
    }
    // Every command was read in step when the last one's volume comes back.
    while (std::chrono::steady_clock::now() < deadline) {
        const auto header = SkipTo(peer, PKT_STATUS);
        const auto payload = header ? peer.Read(header->length, REPLY_TIMEOUT) : std::nullopt;
        if (!payload)
            break;
        if (payload->size() >= VOLUME_OFFSET + 4 &&
            ReadLittleEndian32(payload->data() + VOLUME_OFFSET) == FINAL_VOLUME) {
            result.done = count;
            return result;
        }
    }
    result.failure = "the status never showed the last command's volume";
    return result;
}

PhaseResult PluginRefused(std::uint16_t port, int count) {
    return Repeat(count, "refusal", [&](int) {
        LoopbackPeer peer;
        if (!ConnectSoon(peer, port))
            return false;
        const auto header = peer.ReadHeader(REPLY_TIMEOUT);
        return header && IsRefusal(*header) && peer.WaitClosed(REPLY_TIMEOUT);
    });
}

PhaseResult PluginSilent(std::uint16_t port, int count) {
    return SilentClients(count, [&](LoopbackPeer& peer) { return Greeted(peer, port); });
}

PhaseResult PluginHalfCommands(std::uint16_t port, int count) {
    return Repeat(count, "half command", [&](int i) {
        LoopbackPeer peer;
        if (!Greeted(peer, port))
            return false;
        const Bytes command = Command(CMD_SET_VOLUME, 123);
        return peer.Send(Bytes(command.begin(), command.begin() + 1 + i % 5));
    });
}

PhaseResult PluginVanishing(std::uint16_t port, int count) {
    return Repeat(count, "vanishing client", [&](int) {
        LoopbackPeer peer;
        // A small receive buffer stalls the stream early.
        if (!Greeted(peer, port, 2048) || !peer.Send(Command(CMD_GET_PLAYLIST)))
            return false;
        const bool streaming = SkipTo(peer, PKT_PLAYLIST_BEGIN).has_value() &&
                               SkipTo(peer, PKT_PLAYLIST_ENTRY).has_value();
        peer.Vanish();
        return streaming;
    });
}

bool LauncherServes(std::uint16_t port) {
    LoopbackPeer peer;
    return SendToLauncher(peer, port, Header(CMD_START_PLAYER, 0)) &&
           peer.WaitClosed(REPLY_TIMEOUT);
}

PhaseResult LauncherConnectCycles(std::uint16_t port, int count) {
    return Repeat(count, "connect", [&](int) {
        LoopbackPeer peer;
        return ConnectSoon(peer, port);
    });
}

PhaseResult LauncherBurst(std::uint16_t port, int count) {
    PhaseResult result;
    LoopbackPeer peer;
    Bytes burst;
    for (int i = 0; i < count; ++i) {
        const Bytes header = Header(UNKNOWN_CODE, 0);
        burst.insert(burst.end(), header.begin(), header.end());
    }
    // Read in step to the end: only then is the start request refused.
    const Bytes start = Header(CMD_START_PLAYER, 0);
    burst.insert(burst.end(), start.begin(), start.end());
    if (!SendToLauncher(peer, port, burst) || !peer.WaitClosed(30s))
        result.failure = "the burst's final request was not answered by a close";
    else
        result.done = count;
    return result;
}

PhaseResult LauncherRefused(std::uint16_t port, int count) {
    return Repeat(count, "refused start", [&](int) { return LauncherServes(port); });
}

PhaseResult LauncherSilent(std::uint16_t port, int count) {
    return SilentClients(count, [&](LoopbackPeer& peer) { return ConnectSoon(peer, port); });
}

PhaseResult LauncherHalfHeaders(std::uint16_t port, int count) {
    return Repeat(count, "half header", [&](int i) {
        LoopbackPeer peer;
        const Bytes header = Header(CMD_START_PLAYER, 0);
        return SendToLauncher(peer, port, Bytes(header.begin(), header.begin() + 1 + i % 3));
    });
}

PhaseResult LauncherVanishing(std::uint16_t port, int count) {
    return Repeat(count, "vanishing peer", [&](int) {
        LoopbackPeer peer;
        Bytes partial = Header(UNKNOWN_CODE, 500);
        partial.resize(partial.size() + 100, 0x5A);
        const bool sent = SendToLauncher(peer, port, partial);
        peer.Vanish();
        return sent;
    });
}

}  // namespace zorva::soak
