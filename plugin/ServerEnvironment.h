#pragma once
// What the server needs from its surroundings, and the constants its parts
// share. The plug-in's shell passes the real surroundings, tests their
// doubles.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "common/PeerAccess.h"
#include "platform/ConditionWait.h"
#include "platform/PlayerWindowApi.h"
#include "platform/Prompter.h"
#include "platform/SystemPower.h"
#include "plugin/SettingsUi.h"

namespace zorva {

inline constexpr const char* PLUGIN_DESCRIPTION = "Zorva Server v1.0";
inline constexpr const char* MESSAGE_CAPTION = "Zorva";
inline constexpr std::chrono::milliseconds THREAD_STOP_WAIT{1000};
// The socket's time-outs are in whole seconds.
inline constexpr std::chrono::seconds SEND_TIMEOUT{5};
inline constexpr std::chrono::milliseconds RELEASE_PAUSE{500};
// How long the server thread waits for the answer to its release request
// while the request sits unread in the accept queue of the port's holder,
// before it reports the port as taken. A launcher serving a silent client
// reads requests only once that client has gone.
inline constexpr std::chrono::milliseconds HAND_OVER_LIMIT = std::chrono::seconds(20);
// How long the start waits for a settings store that another process holds
// locked before it reports the store and runs without the server.
inline constexpr std::chrono::milliseconds STORE_WAIT_LIMIT = std::chrono::seconds(30);

// Pointers are not owned and must outlive the server.
struct ServerEnvironment {
    const PluginRecord* record = nullptr;  // the player's window handle lives here
    Prompter* prompter = nullptr;
    SystemPower* power = nullptr;
    SettingsUi* settingsUi = nullptr;
    NameLookup* nameLookup = nullptr;             // nullptr: the system resolver, bounded
    std::function<HWND(const char*)> findWindow;  // in-process FindWindow; may be empty
    std::function<std::string()> computerName;    // empty: platform GetComputerName
    std::function<std::uint32_t()> tick;          // empty: platform GetTickCount
    std::string programPath;                      // the player's executable
    std::chrono::milliseconds handOverLimit = HAND_OVER_LIMIT;
    // Waits for a busy settings store at start; nullptr: sleeps meanwhile.
    ConditionWait* storeWait = nullptr;
    std::chrono::milliseconds storeWaitLimit = STORE_WAIT_LIMIT;
    std::chrono::milliseconds statusPoll{0};  // 0: the status thread's STATUS_POLL beat
};

// The player's window from the record, else by its class; may be null.
HWND FindPlayerWindow(const ServerEnvironment& env);
std::uint32_t Tick(const ServerEnvironment& env);
// A message box with the plug-in's caption and an OK button.
void Tell(const ServerEnvironment& env, const std::string& text, PromptIcon icon);

}  // namespace zorva
