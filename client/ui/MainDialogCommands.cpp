// The main window's command routing: buttons, sliders and menu 132.

#include <QMenu>
#include <QSlider>

#include "client/core/ClientMessages.h"
#include "client/core/WakeOnLan.h"
#include "client/ui/CAboutDialog.h"
#include "client/ui/CImageButton.h"
#include "client/ui/CMainDialog.h"
#include "client/ui/HardwareKeys.h"
#include "client/ui/MainMenu.h"
#include "platform/Prompter.h"
#include "protocol/MessageCodes.h"

namespace zorva {

// Maps a command number from a button or a menu item to its action; an unknown number does
// nothing. Transport and toggle commands go through SendAndForget. The PC and player commands that
// end something ask first.
void CMainDialog::OnCommand(int id) {
    switch (id) {
        case IDC_PLAY:
            SendAndForget(CMD_PLAY);
            break;
        case IDC_PAUSE:
            SendAndForget(CMD_PAUSE);
            break;
        case IDC_STOP:
            SendAndForget(CMD_STOP);
            break;
        case IDC_PREVIOUS:
            SendAndForget(CMD_PREVIOUS);
            break;
        case IDC_NEXT:
            SendAndForget(CMD_NEXT);
            break;
        case IDC_MUTE:
            OnMute();
            break;
        case IDC_SETTINGS:
            OnSettings();
            break;
        case IDC_MORE:
            // The anchor is relative to the window's top-left corner. For a window at (0, 0), the
            // menu's right edge lies at x 230 and its top at y 50. The call returns at once,
            // without waiting for a choice.
            PopupRightAligned(*menu_, frameGeometry().topLeft() + MENU_ANCHOR);
            break;
        case ID_ABOUT_BUTTON:
        // The About button and the About menu item share one action.
        case ID_ABOUT:
            ShowAbout();
            break;
        case ID_HIDE:
            showMinimized();
            break;
        case ID_CONNECT:
            connection_->StartConnect();
            break;
        case ID_DISCONNECT:
            connection_->Disconnect();
            break;
        case ID_TOGGLE_SHUFFLE:
            SendAndForget(CMD_TOGGLE_SHUFFLE);
            break;
        case ID_TOGGLE_REPEAT:
            SendAndForget(CMD_TOGGLE_REPEAT);
            break;
        case ID_SHUTDOWN_PC:
            ShutDownPc();
            break;
        case ID_RESTART_PC:
            RestartPc();
            break;
        case ID_START_PLAYER:
            connection_->RequestPlayerStart();
            break;
        case ID_RESTART_PLAYER:
            RestartPlayer();
            break;
        case ID_CLOSE_PLAYER:
            ClosePlayer();
            break;
        case ID_WAKE_PC:
            services_.wakeOnLan.SendWakeOnLan();
            break;
        case ID_JUMP_TO_FILE:
            JumpToFile();
            break;
        case ID_DISPLAY_OFF:
            TurnDisplayOff();
            break;
        case ID_FILE_INFORMATION:
            ShowFileInformation();
            break;
        case ID_CONNECTION_INFORMATION:
            ShowConnectionInformation();
            break;
        default:
            break;
    }
}

// Sends the code with argument 0 and ignores whether sending succeeded.
void CMainDialog::SendAndForget(std::uint16_t code) {
    connection_->SendCommand(code, 0);
}

void CMainDialog::OnHScroll(QSlider* slider) {
    if (slider == seekSlider_) {
        ReadControls();
        // The position from ReadControls is sent multiplied by 1000, so 95 becomes 95000.
        connection_->SendCommand(CMD_SEEK, static_cast<std::uint32_t>(seekPosition_) * 1000u);
    } else if (slider == volumeSlider_) {
        SendVolume();
    }
}

// Only the low 16 bits of the slider's volume are sent, so 300 stays 300.
void CMainDialog::SendVolume() {
    const std::int32_t volume = ReadControls();
    connection_->SendCommand(CMD_SET_VOLUME, static_cast<std::uint32_t>(volume) & 0xFFFF);
}

// Muting sends 0 and remembers the slider value. Unmuting restores that value in three places, in
// this order: the slider, the connection's own record, then the player.
void CMainDialog::OnMute() {
    // ReadControls takes the toggle state into muted_ as well.
    const std::int32_t volume = ReadControls();
    if (muted_ != 0) {
        // Muting leaves the slider where it is.
        volumeBeforeMute_ = volume;
        connection_->SendCommand(CMD_SET_VOLUME, 0);
        return;
    }
    // The player has said 0 since; the volume from before comes back.
    volumeSlider_->setValue(volumeBeforeMute_);
    connection_->SetVolume(volumeBeforeMute_);
    connection_->SendCommand(CMD_SET_VOLUME,
                             static_cast<std::uint32_t>(volumeBeforeMute_) & 0xFFFF);
}

void CMainDialog::OnSettings() {
    // The settings dialogs get the hardware keys while they are open.
    services_.keys.RegisterHardwareKeys(this, false);
    RunSettingsDialog();
    services_.keys.RegisterHardwareKeys(this, true);
}

void CMainDialog::ShowContextMenu(QPoint globalPosition) {
    PopupRightAligned(*menu_, globalPosition);
}

void CMainDialog::ShowAbout() {
    CAboutDialog about(this);
    about.exec();
}

// True only for Yes; any other answer counts as no.
bool CMainDialog::Ask(const char* question) {
    return services_.prompter.Ask(question, CLIENT_CAPTION, PromptButtons::YesNo,
                                  PromptIcon::Question) == PromptAnswer::Yes;
}

void CMainDialog::CloseProgram() {
    // Ends the main dialog's modal run with Accepted.
    done(QDialog::Accepted);
}

// The order is: confirm, send, then offer to close Zorva. A failed send ends here, without the
// second question.
void CMainDialog::ShutDownPc() {
    if (!Ask("Soll Windows wirklich beendet werden?")) {
        return;
    }
    if (!connection_->SendCommand(CMD_SHUTDOWN_PC, 0)) {
        return;
    }
    if (Ask("Windows wird jetzt heruntergefahren. Soll Zorva jetzt auch beendet werden?")) {
        CloseProgram();
    }
}

void CMainDialog::RestartPc() {
    if (!Ask("Soll Windows wirklich neu gestartet werden?")) {
        return;
    }
    // The answer becomes the command's argument, 1 for yes and 0 for no.
    const std::uint32_t startPlayerAgain =
        Ask("Soll Winamp nach dem Windows-Neustart automatisch wieder gestartet werden?") ? 1 : 0;
    const bool sent = connection_->SendCommand(CMD_RESTART_PC, startPlayerAgain);
    // Closing Zorva is offered only when the player is not restarted and the command was sent.
    if (startPlayerAgain == 0 && sent &&
        Ask("Winamp wurde beendet und Windows wird jetzt neu gestartet. Soll Zorva jetzt beendet "
            "werden?")) {
        CloseProgram();
    }
}

// No confirmation is asked here. The notice appears only after a successful send, and its Ok
// answer is ignored.
void CMainDialog::RestartPlayer() {
    if (!connection_->SendCommand(CMD_RESTART_PLAYER, 0)) {
        return;
    }
    services_.prompter.Ask(
        "Winamp wird jetzt neu gestartet.\nSie müssen die Verbindung neu aufbauen, wenn Winamp "
        "wieder läuft.",
        CLIENT_CAPTION, PromptButtons::Ok, PromptIcon::Information);
}

// Follows the same confirm, send, then offer-to-close order as ShutDownPc.
void CMainDialog::ClosePlayer() {
    if (!Ask("Soll Winamp wirklich beendet werden?")) {
        return;
    }
    if (!connection_->SendCommand(CMD_CLOSE_PLAYER, 0)) {
        return;
    }
    if (Ask("Winamp wurde beendet. Soll Zorva auch beendet werden?")) {
        CloseProgram();
    }
}

}  // namespace zorva
