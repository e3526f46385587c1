/*
 * Builds a small "Bitte Taste drücken..." box and takes the application buttons from HardwareKeys
 * as it is constructed. KeyReleaseHook reports presses, which are kept in pressed_, and releases.
 * The first release of a key also seen pressed while the box shows becomes capturedKey and accepts
 * the dialog. Both ways out, that release and "Abbrechen", hand the buttons back before closing.
 */
#include "client/ui/CKeyCaptureDialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "client/ui/ClientUiConstants.h"
#include "client/ui/DialogControls.h"
#include "client/ui/HardwareKeys.h"
#include "client/ui/KeyReleaseHook.h"

namespace zorva {

CKeyCaptureDialog::CKeyCaptureDialog(HardwareKeys& keys, QWidget* parent)
    : QDialog(parent), keys_(keys) {
    setObjectName(QString::number(IDD_KEY_CAPTURE));
    setWindowTitle(QString());
    setFixedSize(DialogUnitsToPixelsX(100), DialogUnitsToPixelsY(71));
    PlaceWhenShown(*this);

    auto* prompt = new QLabel(QStringLiteral("Bitte Taste drücken..."), this);
    prompt->setAlignment(Qt::AlignCenter);
    QPushButton* cancel = MakeButton(QStringLiteral("Abbrechen"), IDCANCEL, this);
    // Without focus the button cannot be triggered from the keyboard, only by a tap.
    cancel->setFocusPolicy(Qt::NoFocus);
    connect(cancel, &QPushButton::clicked, this, &CKeyCaptureDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt, 1);
    layout->addWidget(cancel, 0, Qt::AlignHCenter);

    hook_ = new KeyReleaseHook(
        *this, [this](std::uint32_t code) { OnKeyReleased(code); },
        [this](std::uint32_t code) { OnKeyPressed(code); });
    keys_.RegisterHardwareKeys(this, true);
}

void CKeyCaptureDialog::reject() {
    capturedKey = 0;
    keys_.RegisterHardwareKeys(this, false);
    QDialog::reject();
}

void CKeyCaptureDialog::keyPressEvent(QKeyEvent* event) {
    event->accept();
}

void CKeyCaptureDialog::OnKeyPressed(std::uint32_t code) {
    pressed_.insert(code);
}

void CKeyCaptureDialog::OnKeyReleased(std::uint32_t code) {
    // Nothing is captured by the release of the key that opened the box, by a zero code, or by a
    // release after the box has been hidden.
    if (code == 0 || pressed_.count(code) == 0 || !isVisible()) {
        return;
    }
    capturedKey = code;
    // The buttons go back as they would with this window.
    keys_.RegisterHardwareKeys(this, false);
    done(QDialog::Accepted);
}

}  // namespace zorva
