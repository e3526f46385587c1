#pragma once
// SettingsUi with the real dialog. User-interface thread only.

#include "platform/Prompter.h"
#include "plugin/SettingsUi.h"
#include "plugin/dialogs/UrlOpener.h"

namespace zorva {

class QtSettingsUi final : public SettingsUi {
public:
    QtSettingsUi(Prompter& prompter, UrlOpener& urlOpener)
        : prompter_(prompter), urlOpener_(urlOpener) {}
    // In a headless host nobody could close the dialog: it counts as
    // cancelled without being shown.
    bool RunSettingsDialog() override;

private:
    Prompter& prompter_;
    UrlOpener& urlOpener_;
};

}  // namespace zorva
