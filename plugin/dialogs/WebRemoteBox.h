#pragma once
// The "Web-Fernbedienung" part of the settings dialog: the switch, the
// port, the address to open and, right after a token was made, its QR
// code. The token itself is shown only then; the store keeps its verifier.
// User-interface thread only.

#include <QGroupBox>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zorva {

class WebRemoteBox final : public QGroupBox {
public:
    // Reads the web settings; `pcAddress` is the address a phone opens
    // (empty: this PC's first LAN address).
    explicit WebRemoteBox(QString pcAddress = {}, QWidget* parent = nullptr);

    // The port when the switch is on and the port is not allowed; the
    // settings dialog refuses OK then.
    bool PortAcceptable() const;
    // Writes the switch, the port and a new token's verifier.
    bool Save() const;

    // For the dialog's tests.
    const std::optional<std::string>& FreshToken() const { return freshToken_; }
    QString PairingUrl() const;

private:
    void Update();
    void MakeToken();
    std::uint32_t Port() const;

    QString pcAddress_;
    bool paired_ = false;                    // a verifier was stored before
    std::optional<std::string> freshToken_;  // made in this dialog, not yet stored
    QCheckBox* enabled_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLabel* address_ = nullptr;
    QLabel* code_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* pairAgain_ = nullptr;
};

// The first IPv4 address of a running network interface other than
// loopback; "127.0.0.1" when there is none.
QString FirstLanAddress();

}  // namespace zorva
