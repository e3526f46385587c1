/*
 * Turns a client's shutdown or restart command into a delayed power action. ShutdownPcFor stops
 * unless the environment grants the power right for that action. It then builds the notice naming
 * the peer, writes the start entry and a settings flag when asked, and schedules the action after
 * SHUTDOWN_DELAY. ClientSession::ShutdownPc passes on the peer that the session stored.
 */
#include "plugin/ShutdownPc.h"

#include "common/CSettingsKey.h"
#include "common/PeerAccess.h"
#include "platform/StartEntry.h"
#include "plugin/ClientSession.h"

namespace zorva {

std::string FormatShutdownNotice(const std::string& peerName, std::uint16_t peerPort,
                                 bool restart) {
    // For peer "pda" on port 4000 with restart set, this gives "... Client pda:4000 hat den Befehl
    // zum Neu starten des PCs gegeben."
    return "Der Winamp-Zorva Client " + peerName + ":" + std::to_string(peerPort) +
           " hat den Befehl zum " + (restart ? "Neu starten" : "Herunterfahren") +
           " des PCs gegeben.";
}

void ShutdownPcFor(const ServerEnvironment& env, const std::string& peerName, std::uint16_t peerPort,
                   bool restart, bool startPlayerAfterRestart) {
    // Without the right to power the machine off the command is ignored.
    if (!env.power || !env.power->IsAllowed(restart))
        return;
    const std::string notice = FormatShutdownNotice(peerName, peerPort, restart);

    // The start entry and the ReWinamp flag are written before Schedule is called, so both are in
    // place before the delayed action runs.
    if (startPlayerAfterRestart) {
        WriteStartEntry(PLAYER_RUN_VALUE, env.programPath);
        CSettingsKey key;
        key.SetKeyPath(ZORVA_KEY_PATH);
        key.WriteDword("ReWinamp", 1);
    }
    env.power->Schedule(restart, SHUTDOWN_DELAY, notice);
}

void ClientSession::ShutdownPc(bool restart, bool startPlayerAfterRestart) {
    // The peer as its accept found it: no second lookup.
    ShutdownPcFor(env_, peer_.name, peer_.port, restart, startPlayerAfterRestart);
}

}  // namespace zorva
