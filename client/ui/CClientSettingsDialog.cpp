/*
 * Edits the client's connection and start-up options kept in a ClientSettingsStore. The
 * constructor reads each value from the store into the public fields and copies them into the
 * controls. OK copies the controls back, checks the port and host, and writes every field in a
 * fixed order before closing. A failed check or a refused write leaves the dialog open, with the
 * fields already updated from the controls. "Tasten" only emits KeysRequested, while the MAC
 * address button runs its own dialog over this one.
 */
#include "client/ui/CClientSettingsDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "client/core/ClientMessages.h"
#include "client/ui/CMacAddressDialog.h"
#include "client/ui/ClientSettingsStore.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/DialogControls.h"
#include "platform/Prompter.h"
#include "protocol/MessageCodes.h"

namespace zorva {

CClientSettingsDialog::CClientSettingsDialog(ClientSettingsStore& store, Prompter& prompter,
                                             QWidget* parent)
    : QDialog(parent), store_(store), prompter_(prompter) {
    setObjectName(QString::number(IDD_CLIENT_SETTINGS));
    setWindowTitle(QStringLiteral("Einstellungen"));
    MakeFullScreen(*this);

    hostEdit_ = new QLineEdit;
    hostEdit_->setObjectName(QString::number(IDC_REMOTE_HOST));
    portEdit_ = new QLineEdit;
    portEdit_->setObjectName(QString::number(IDC_REMOTE_PORT));
    portEdit_->setAlignment(Qt::AlignRight);
    // Only digits can be typed, but an empty box still passes the validator; MoveControlsToFields
    // then finds no number and reports it.
    portEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), portEdit_));
    auto* hostLabel = new QLabel(QStringLiteral("Hostname oder IP"));
    hostLabel->setBuddy(hostEdit_);
    auto* portLabel = new QLabel(QStringLiteral("Port"));
    portLabel->setBuddy(portEdit_);

    auto* address = new QGridLayout;
    address->addWidget(hostLabel, 0, 0);
    address->addWidget(portLabel, 0, 1);
    address->addWidget(hostEdit_, 1, 0);
    address->addWidget(portEdit_, 1, 1);
    // The host column takes three shares of any spare width and the port column one.
    address->setColumnStretch(0, 3);
    address->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(5);
    layout->addLayout(address);
    autoConnectBox_ =
        AddWrappingCheckBox(*layout, IDC_AUTO_CONNECT,
                            QStringLiteral("Beim Starten Verbindung automatisch herstellen"));
    startWinampBox_ =
        AddWrappingCheckBox(*layout, IDC_START_WINAMP,
                            QStringLiteral("Winamp automatisch starten, wenn es nicht läuft"));
    wakeOnLanBox_ = AddWrappingCheckBox(
        *layout, IDC_WAKE_ON_LAN,
        QStringLiteral("PC automatisch via Wake on LAN starten falls er nicht läuft"));
    prohibitIdleBox_ = AddWrappingCheckBox(*layout, IDC_PROHIBIT_IDLE,
                                           QStringLiteral("Automatisches Ausschalten verhindern."));
    layout->addStretch(1);

    auto* extras = new QHBoxLayout;
    QPushButton* mac = MakeButton(QStringLiteral("MAC Adresse"), IDC_MAC_ADDRESS, this);
    QPushButton* keys = MakeButton(QStringLiteral("Tasten"), IDC_KEYS, this);
    extras->addWidget(mac);
    extras->addWidget(keys);
    layout->addLayout(extras);

    auto* closing = new QHBoxLayout;
    QPushButton* ok = MakeButton(QStringLiteral("OK"), IDOK, this);
    ok->setDefault(true);
    QPushButton* cancel = MakeButton(QStringLiteral("Abbrechen"), IDCANCEL, this);
    closing->addWidget(ok);
    closing->addWidget(cancel);
    layout->addLayout(closing);

    // QCheckBox emits clicked after the box has toggled, so the handler already sees the new
    // state.
    connect(wakeOnLanBox_, &QCheckBox::clicked, this, [this] { OnWakeOnLanClicked(); });
    connect(mac, &QPushButton::clicked, this, [this] { EditMacAddress(); });
    connect(keys, &QPushButton::clicked, this, &CClientSettingsDialog::KeysRequested);
    connect(ok, &QPushButton::clicked, this, &CClientSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog proposes connecting at start; the main window's own start
    // treats a missing value as off.
    autoConnect = static_cast<int>(store_.ReadDword(u"AutoConnect", 1));
    remotePort = store_.ReadDword(u"RemotePort", DEFAULT_SERVER_PORT);
    remoteHost = QString::fromStdU16String(store_.ReadString(u"RemoteHost", u""));
    prohibitIdleTimeout = static_cast<int>(store_.ReadDword(u"ProhibitIdleTimeout", 0));
    startWinamp = static_cast<int>(store_.ReadDword(u"StartWinamp", 0));
    wakeOnLan = static_cast<int>(store_.ReadDword(u"WakeOnLan", 0));
    // The fields are filled before this call so the controls show the stored values; focus goes to
    // the host box only once every control exists.
    MoveFieldsToControls();
    hostEdit_->setFocus();
}

void CClientSettingsDialog::MoveFieldsToControls() {
    autoConnectBox_->setChecked(autoConnect != 0);
    hostEdit_->setText(remoteHost);
    portEdit_->setText(QString::number(remotePort));
    prohibitIdleBox_->setChecked(prohibitIdleTimeout != 0);
    startWinampBox_->setChecked(startWinamp != 0);
    wakeOnLanBox_->setChecked(wakeOnLan != 0);
}

// Every control is copied into its field before the port is looked at, so the check boxes and host
// are updated even when this returns false, and remotePort then keeps its old value. The port is
// refused here only when the text is empty, not a number, or above 4294967295 (for example
// "99999999999"); the check against 65535 is left to accept.
bool CClientSettingsDialog::MoveControlsToFields(bool report) {
    autoConnect = autoConnectBox_->isChecked() ? 1 : 0;
    remoteHost = hostEdit_->text();
    prohibitIdleTimeout = prohibitIdleBox_->isChecked() ? 1 : 0;
    startWinamp = startWinampBox_->isChecked() ? 1 : 0;
    wakeOnLan = wakeOnLanBox_->isChecked() ? 1 : 0;
    bool isNumber = false;
    const qulonglong port = portEdit_->text().toULongLong(&isNumber);
    if (!isNumber || port > 0xFFFFFFFFull) {
        if (report) {
            prompter_.Ask(MSG_PORT_NOT_A_NUMBER, CLIENT_CAPTION, PromptButtons::Ok,
                          PromptIcon::None);
            portEdit_->setFocus();
            portEdit_->selectAll();
        }
        return false;
    }
    remotePort = static_cast<std::uint32_t>(port);
    return true;
}

void CClientSettingsDialog::OnWakeOnLanClicked() {
    // No prompt for a bad port here: only wakeOnLan is wanted, and that field is set whatever the
    // port text holds.
    MoveControlsToFields(false);
    // The note appears only when the box has just been turned on, not when it is turned off.
    if (wakeOnLan != 0) {
        prompter_.Ask(MSG_WLAN_NOTE, CLIENT_CAPTION, PromptButtons::Ok, PromptIcon::Information);
    }
}

void CClientSettingsDialog::EditMacAddress() {
    // Runs modally over this dialog with the same store and prompter; its result is not read here.
    CMacAddressDialog dialog(store_, prompter_, this);
    dialog.exec();
}

void CClientSettingsDialog::accept() {
    // A port that is not a number has already been reported, with the port box focused and
    // selected.
    if (!MoveControlsToFields(true)) {
        return;
    }
    // A port above 65535 would be cut to 16 bits by the connection.
    if (remoteHost.isEmpty() || remotePort == 0 || remotePort > HIGHEST_PORT) {
        prompter_.Ask(MSG_INVALID_SETTINGS, CLIENT_CAPTION, PromptButtons::Ok, PromptIcon::None);
        return;
    }
    // Writing starts only after every check has passed; a refused write keeps the dialog open so
    // OK can be pressed again.
    if (!WriteFields()) {
        prompter_.Ask(MSG_SETTINGS_NOT_SAVED, CLIENT_CAPTION, PromptButtons::Ok, PromptIcon::None);
        return;
    }
    QDialog::accept();
}

bool CClientSettingsDialog::WriteFields() {
    // Stops at the first value the store refuses; OK writes them all again.
    return store_.WriteDword(u"AutoConnect", static_cast<std::uint32_t>(autoConnect)) &&
           store_.WriteDword(u"RemotePort", remotePort) &&
           store_.WriteString(u"RemoteHost", remoteHost.toStdU16String()) &&
           store_.WriteDword(u"ProhibitIdleTimeout",
                             static_cast<std::uint32_t>(prohibitIdleTimeout)) &&
           store_.WriteDword(u"WakeOnLAN", static_cast<std::uint32_t>(wakeOnLan)) &&
           store_.WriteDword(u"StartWinamp", static_cast<std::uint32_t>(startWinamp));
}

}  // namespace zorva
