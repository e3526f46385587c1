#pragma once
// FindWindow inside this process: windows registered by class name.
// Thread-safe.

#include <string>

#include "platform/PlayerWindowApi.h"

namespace zorva {

// A later registration of the same class replaces the earlier one.
void RegisterWindow(const std::string& className, HWND window);
// Removes `window` under whatever class it was registered.
void UnregisterWindow(HWND window);
// The window of that class, or nullptr.
HWND FindWindowByClass(const char* className);

}  // namespace zorva
