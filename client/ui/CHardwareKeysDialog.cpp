/*
 * Lets the user bind a hardware key to each action in KEY_ACTIONS. The constructor reads every
 * binding from the per-user settings key into `codes` and builds one label and button per action.
 * A button tap runs CKeyCaptureDialog and shows the captured key's name. Only accept writes to the
 * store, so cancelling leaves the stored bindings as they were.
 */
#include "client/ui/CHardwareKeysDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/ui/CKeyCaptureDialog.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/DialogControls.h"
#include "common/CSettingsKey.h"

namespace zorva {
namespace {

// A fresh key object at KEYS_KEY_PATH under HKEY_CURRENT_USER, used both for reading on opening
// and for writing on OK.
CSettingsKey KeysKey() {
    CSettingsKey key(RootKey::HKEY_CURRENT_USER);
    key.SetKeyPath(KEYS_KEY_PATH);
    return key;
}

}  // namespace

CHardwareKeysDialog::CHardwareKeysDialog(HardwareKeys& keys, QWidget* parent)
    : QDialog(parent), keys_(keys) {
    setObjectName(QString::number(IDD_HARDWARE_KEYS));
    setWindowTitle(QStringLiteral("Hardwaretasten"));
    MakeFullScreen(*this);

    auto* grid = new QGridLayout;
    const CSettingsKey stored = KeysKey();
    for (int i = 0; i < KEY_ACTION_COUNT; ++i) {
        const KeyAction& action = KEY_ACTIONS[i];
        // An action with no stored value starts as 0.
        codes[i] = stored.ReadDword(action.valueName, 0);
        grid->addWidget(new QLabel(QString::fromUtf8(action.label), this), i, 0);
        buttons_[i] = MakeButton(GetKeyDisplayName(codes[i]), action.buttonId, this);
        // The index is captured by value, so each button updates only its own row.
        connect(buttons_[i], &QPushButton::clicked, this, [this, i] { OnActionButton(i); });
        grid->addWidget(buttons_[i], i, 1);
    }
    grid->setColumnStretch(1, 1);

    QPushButton* ok = MakeButton(QStringLiteral("OK"), IDOK, this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CHardwareKeysDialog::accept);
    QPushButton* cancel = MakeButton(QStringLiteral("Abbrechen"), IDCANCEL, this);
    connect(cancel, &QPushButton::clicked, this, &CHardwareKeysDialog::reject);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttonRow);
}

std::uint32_t CHardwareKeysDialog::CaptureKey() {
    CKeyCaptureDialog capture(keys_, this);
    capture.exec();
    // The captured code is taken whatever exec returned, so the button shows whatever the capture
    // dialog left there.
    return capture.capturedKey;
}

void CHardwareKeysDialog::OnActionButton(int index) {
    codes[index] = CaptureKey();
    buttons_[index]->setText(GetKeyDisplayName(codes[index]));
}

void CHardwareKeysDialog::accept() {
    CSettingsKey stored = KeysKey();
    for (int i = 0; i < KEY_ACTION_COUNT; ++i) {
        // Every action is written, changed or not, in table order.
        stored.WriteDword(KEY_ACTIONS[i].valueName, codes[i]);
    }
    QDialog::accept();
}

}  // namespace zorva
