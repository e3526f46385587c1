#include "client/ui/CMacAddressDialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include <algorithm>

#include "client/core/ClientMessages.h"
#include "client/core/WakeOnLan.h"
#include "client/ui/ClientSettingsStore.h"
#include "client/ui/ClientUiConstants.h"
#include "client/ui/DialogControls.h"
#include "platform/Prompter.h"

namespace zorva {
namespace {

// Typing stops at `limit` characters, as an edit box's text limit does; a
// longer text set from the store stays whole (and may only get shorter), so
// the check on OK can say what is wrong with it instead of a silent cut.
class TextLimit : public QValidator {
public:
    // Set after the edit's text, which it takes as it stands.
    TextLimit(int limit, QLineEdit* edit)
        : QValidator(edit), limit_(limit), longest_(std::max(limit, int(edit->text().size()))) {
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { longest_ = std::max(limit_, int(text.size())); });
    }
    State validate(QString& input, int&) const override {
        return input.size() <= longest_ ? Acceptable : Invalid;
    }

private:
    const int limit_;
    int longest_;  // the current text's length, if longer than the limit
};

}  // namespace

CMacAddressDialog::CMacAddressDialog(ClientSettingsStore& store, Prompter& prompter,
                                     QWidget* parent)
    : QDialog(parent), store_(store), prompter_(prompter) {
    setObjectName(QString::number(IDD_MAC_ADDRESS));
    setWindowTitle(QStringLiteral("Mac Adresse angeben"));
    MakeFullScreen(*this);

    auto* note = new QLabel(QStringLiteral("Bitte geben Sie die MAC Adresse des PCs ein, den Sie "
                                           "mit Wake On LAN aufwecken wollen.\nBeispiel:\n"
                                           "00:F0:C3:22:f3:d1"),
                            this);
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note->setGeometry(DialogRect(2, 1, 122, 44));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(IDC_MAC_TEXT));
    edit_->setGeometry(DialogRect(2, 48, 122, 14));

    QPushButton* ok = MakeButton(QStringLiteral("OK"), IDOK, this);
    ok->setDefault(true);
    ok->setGeometry(DialogRect(2, 68, 58, 16));
    QPushButton* cancel = MakeButton(QStringLiteral("Abbrechen"), IDCANCEL, this);
    cancel->setGeometry(DialogRect(66, 68, 58, 16));
    connect(ok, &QPushButton::clicked, this, &CMacAddressDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    macText = QString::fromStdU16String(store_.ReadString(u"RemoteMAC", u""));
    edit_->setText(macText);
    edit_->setValidator(new TextLimit(MAC_TEXT_LENGTH, edit_));
    edit_->setFocus();
}

void CMacAddressDialog::accept() {
    if (edit_->text().size() > MAC_TEXT_LENGTH) {
        prompter_.Ask(MSG_MAC_TOO_LONG, CLIENT_CAPTION, PromptButtons::Ok, PromptIcon::None);
        edit_->setFocus();
        edit_->selectAll();
        return;
    }
    macText = edit_->text();
    const std::u16string text = macText.toStdU16String();
    if (text.empty() || IsValidMacText(text)) {
        if (!store_.WriteString(u"RemoteMAC", text)) {
            prompter_.Ask(MSG_SETTINGS_NOT_SAVED, CLIENT_CAPTION, PromptButtons::Ok,
                          PromptIcon::None);
            return;
        }
    }
    QDialog::accept();
}

}  // namespace zorva
