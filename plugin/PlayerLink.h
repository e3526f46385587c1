#pragma once
// The plug-in's window-message link to the player: every call is a
// synchronous SendMessage to the player's main window. Any thread may call;
// the window handle is swapped atomically, and with no window every call
// answers 0.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PlayerWindowApi.h"

namespace zorva {

class PlayerLink {
public:
    explicit PlayerLink(HWND window = nullptr) : window_(window) {}

    void SetWindow(HWND window) { window_.store(window); }
    HWND Window() const { return window_.load(); }

    // WM_USER with the IPC number in lParam and `value` in wParam.
    std::intptr_t Ipc(int ipc, std::intptr_t value = 0) const;
    // An IPC whose answer is the address of a zero-terminated 8-bit text
    // (IPC_GETPLAYLISTFILE, IPC_GETPLAYLISTTITLE); copied at once, since
    // the address is good only until this thread's next call. nullopt when
    // the player answers with no address.
    std::optional<std::string> IpcText(int ipc, std::intptr_t value) const;
    // The same text without the copy: a view that is good only until this
    // thread's next call.
    std::optional<std::string_view> IpcTextView(int ipc, std::intptr_t value) const;
    // WM_COMMAND with a player command id (40044 to 40048).
    std::intptr_t Command(int commandId) const;
    std::intptr_t CloseWindow() const;
    void ShowWindow(int showCommand) const;

private:
    std::atomic<HWND> window_;
};

}  // namespace zorva
