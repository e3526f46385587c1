#pragma once
// "Mac Adresse angeben": the PC's network card for Wake-on-LAN, stored as
// "RemoteMAC". User-interface thread only.

#include <QDialog>
#include <QString>

class QLineEdit;

namespace zorva {

class ClientSettingsStore;
class Prompter;

inline constexpr int IDC_MAC_TEXT = 1028;

// The length check of the edit box, on OK.
inline constexpr char MSG_MAC_TOO_LONG[] = "Bitte geben Sie nicht mehr als 17 Zeichen ein.";

class CMacAddressDialog : public QDialog {
    Q_OBJECT
public:
    CMacAddressDialog(ClientSettingsStore& store, Prompter& prompter, QWidget* parent = nullptr);

    // An empty text switches Wake-on-LAN off; a text of the wrong form is
    // dropped without a word and the stored one stays. Stays open when the
    // text is longer than 17 characters (with a message) or the store does
    // not take the value.
    void accept() override;

    QString macText;

private:
    ClientSettingsStore& store_;
    Prompter& prompter_;
    QLineEdit* edit_ = nullptr;
};

}  // namespace zorva
