#pragma once
// The plug-in's settings dialog (dialog 2000): ActiveSync or TCP/IP mode,
// the allowed host and the port. Controls carry their resource numbers as
// object names. User-interface thread only.

#include <QDialog>
#include <QString>
#include <cstdint>

#include "platform/Prompter.h"
#include "plugin/dialogs/UrlOpener.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace zorva {
class WebRemoteBox;
}

namespace zorva {

class CServerSettingsDialog final : public QDialog {
public:
    // Reads the settings into the controls.
    CServerSettingsDialog(Prompter& prompter, UrlOpener& urlOpener, QWidget* parent = nullptr);

    // Takes the controls' contents and enables the host and port controls
    // only in TCP/IP mode.
    void UpdateControls();
    // OK: checks the fields, writes them and closes; stays open on a
    // refused value.
    void accept() override;

    // The dialog's fields, as its data exchange fills them.
    QString host;
    std::uint32_t port = 0;
    int connectionMode = -1;

private:
    void MoveFieldsToControls();
    // False when the port is not a number; the message is shown only when
    // `report` is set.
    bool MoveControlsToFields(bool report);
    void ShowAbout();

    Prompter& prompter_;
    UrlOpener& urlOpener_;
    QRadioButton* activeSync_ = nullptr;
    QRadioButton* tcpIp_ = nullptr;
    QLabel* hostLabel_ = nullptr;
    QLineEdit* hostEdit_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QLineEdit* portEdit_ = nullptr;
    WebRemoteBox* webRemote_ = nullptr;
};

}  // namespace zorva
