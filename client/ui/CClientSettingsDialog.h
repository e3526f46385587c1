#pragma once
// "Einstellungen": the PC's host and port, connecting at start, starting
// the player, Wake-on-LAN and keeping the handheld awake. Reads the store
// when it opens and writes it only on OK. Controls carry their resource
// numbers as object names. User-interface thread only.

#include <QDialog>
#include <QString>

#include <cstdint>

class QCheckBox;
class QLineEdit;

namespace zorva {

class ClientSettingsStore;
class Prompter;

inline constexpr int IDC_REMOTE_HOST = 1013;
inline constexpr int IDC_REMOTE_PORT = 1014;
inline constexpr int IDC_AUTO_CONNECT = 1015;
inline constexpr int IDC_PROHIBIT_IDLE = 1020;
inline constexpr int IDC_START_WINAMP = 1026;
inline constexpr int IDC_WAKE_ON_LAN = 1027;
inline constexpr int IDC_MAC_ADDRESS = 1028;
inline constexpr int IDC_KEYS = 1031;

inline constexpr std::uint32_t HIGHEST_PORT = 65535;

inline constexpr char MSG_INVALID_SETTINGS[] =
    "Ungültige Einstellungen. Bitte überprüfen Sie Ihre Eingabe!";
inline constexpr char MSG_PORT_NOT_A_NUMBER[] = "Bitte geben Sie eine positive ganze Zahl ein.";
inline constexpr char MSG_WLAN_NOTE[] =
    "Diese Funktion ist nur verfügbar, wenn die Verbindung über WLAN hergestellt wird. Ihr PC "
    "muß Wake On LAN unterstüzen und Ihr Router muß Wake On LAN Packete weiterleiten können.";

class CClientSettingsDialog : public QDialog {
    Q_OBJECT
public:
    CClientSettingsDialog(ClientSettingsStore& store, Prompter& prompter,
                          QWidget* parent = nullptr);

    // OK: checks the fields, writes them in order and closes; stays open on
    // a refused value or a value the store did not take.
    void accept() override;

    // The dialog's fields, as its data exchange fills them.
    int autoConnect = 0;
    QString remoteHost;
    std::uint32_t remotePort = 0;
    int prohibitIdleTimeout = 0;
    int startWinamp = 0;
    int wakeOnLan = 0;

signals:
    // "Tasten" was pressed: whoever edits the hardware keys runs its dialog
    // over this one. Nothing happens while nobody listens.
    void KeysRequested();

private:
    void MoveFieldsToControls();
    // False when the port is not a number; says so only when `report` is set.
    bool MoveControlsToFields(bool report);
    void OnWakeOnLanClicked();
    void EditMacAddress();
    bool WriteFields();

    ClientSettingsStore& store_;
    Prompter& prompter_;
    QLineEdit* hostEdit_ = nullptr;
    QLineEdit* portEdit_ = nullptr;
    QCheckBox* autoConnectBox_ = nullptr;
    QCheckBox* prohibitIdleBox_ = nullptr;
    QCheckBox* startWinampBox_ = nullptr;
    QCheckBox* wakeOnLanBox_ = nullptr;
};

}  // namespace zorva
