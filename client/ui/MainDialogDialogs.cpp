// The main window's dialogs: settings, jump to file, file and connection
// information.

#include "client/ui/CClientSettingsDialog.h"
#include "client/ui/CFileInfoDialog.h"
#include "client/ui/CHardwareKeysDialog.h"
#include "client/ui/CMainDialog.h"
#include "client/ui/CPlaylistWaitDialog.h"
#include "client/ui/InformationText.h"
#include "client/ui/PlaylistPicker.h"
#include "protocol/MessageCodes.h"

namespace zorva {

void CMainDialog::RunSettingsDialog() {
    CClientSettingsDialog dialog(settingsStore_, services_.prompter, this);
    // The key dialog stores its bindings itself, whatever the settings'
    // OK or Abbrechen.
    connect(&dialog, &CClientSettingsDialog::KeysRequested, &dialog, [this, &dialog] {
        CHardwareKeysDialog keys(services_.keys, &dialog);
        keys.exec();
    });
    dialog.exec();
}

void CMainDialog::JumpToFile() {
    // Stays up until the playlist is there; there is no time-out.
    playlistWaitDialog_->show();
    if (!connection_->SendCommand(CMD_GET_PLAYLIST, 0)) {
        playlistWaitDialog_->hide();
    }
}

std::optional<std::uint32_t> CMainDialog::PickPlaylistEntry(std::vector<std::u16string> entries) {
    ClientConnection* connection = connection_.get();
    return picker_->Pick(entries, [connection] { return connection->StillConnected(); });
}

void CMainDialog::ShowFileInformation() {
    const ClientStatus s = connection_->Status();
    const QString fileName = QString::fromStdU16String(s.fileName);
    CFileInfoDialog dialog(
        fileName, FileFormatText(GetFileTypeName(fileName), s.sampleRate, s.bitrate, s.channels),
        this);
    dialog.exec();
}

void CMainDialog::ShowConnectionInformation() {
    QString text = QString::fromUtf8(MSG_NOT_CONNECTED_INFO);
    if (connection_->Connected()) {
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        connection_->PeerAddress(address, port);  // on failure it stays 0
        text =
            ConnectionInfoText(QString::fromStdU16String(connection_->PlayerVersionText()), address,
                               connection_->ByteCount(false), connection_->ByteCount(true));
    }
    CConnectionInfoDialog dialog(text, this);
    dialog.exec();
}

}  // namespace zorva
