#pragma once
// What the plug-in's three entry points do, with the real surroundings:
// Qt message boxes (or the scripted double), system power, the settings
// dialog and the player's in-process FindWindow. The server object is made
// at the first entry call and destroyed by quit. Player's user-interface
// thread only; nothing here throws.

#include "platform/PlayerWindowApi.h"

namespace zorva {

int PluginShellInit(const PluginRecord& record) noexcept;
void PluginShellConfig(const PluginRecord& record) noexcept;
void PluginShellQuit() noexcept;

}  // namespace zorva
