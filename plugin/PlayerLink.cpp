/*
 * Turns each player request into one synchronous window message, sent to whatever window Window()
 * holds at the moment of the call.
 */
#include "plugin/PlayerLink.h"

namespace zorva {

std::intptr_t PlayerLink::Ipc(int ipc, std::intptr_t value) const {
    return ::SendMessage(Window(), WM_USER, static_cast<std::uintptr_t>(value), ipc);
}

std::optional<std::string> PlayerLink::IpcText(int ipc, std::intptr_t value) const {
    const auto text = IpcTextView(ipc, value);
    if (!text)
        return std::nullopt;
    return std::string(*text);
}

std::optional<std::string_view> PlayerLink::IpcTextView(int ipc, std::intptr_t value) const {
    const std::intptr_t address = Ipc(ipc, value);
    // A zero answer means the player gave no text.
    if (address == 0)
        return std::nullopt;
    // The answer is taken as a pointer into the player's memory; the length comes from scanning to
    // the terminator, and no bytes are copied.
    return std::string_view(reinterpret_cast<const char*>(address));
}

std::intptr_t PlayerLink::Command(int commandId) const {
    return ::SendMessage(Window(), WM_COMMAND, static_cast<std::uintptr_t>(commandId), 0);
}

std::intptr_t PlayerLink::CloseWindow() const {
    return ::SendMessage(Window(), WM_CLOSE, 0, 0);
}

void PlayerLink::ShowWindow(int showCommand) const {
    ::ShowWindow(Window(), showCommand);
}

}  // namespace zorva
