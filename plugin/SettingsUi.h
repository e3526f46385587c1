#pragma once
// The plug-in's settings dialog as the server logic sees it, so that the
// first-run path and the config entry can run without widgets in tests.
// Called on the player's user-interface thread only.

namespace zorva {

class SettingsUi {
public:
    virtual ~SettingsUi() = default;
    // Runs the settings dialog modally; true when it was closed with OK.
    virtual bool RunSettingsDialog() = 0;
};

}  // namespace zorva
