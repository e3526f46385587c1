/*
 * Shows the settings dialog modally and reports whether the user accepted it, skipping it when
 * headless.
 */
#include "plugin/dialogs/QtSettingsUi.h"

#include "platform/qt/Headless.h"
#include "plugin/dialogs/CServerSettingsDialog.h"

namespace zorva {

bool QtSettingsUi::RunSettingsDialog() {
    if (IsHeadless())
        return false;
    CServerSettingsDialog dialog(prompter_, urlOpener_);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace zorva
