/*
 * Builds and runs the server settings dialog: a choice of two connection modes, the host and port
 * used in TCP/IP mode, and the web remote box. The constructor reads mode, port and host from the
 * settings key into fields and copies them to the controls. UpdateControls reads them back without
 * messages and enables host and port only in TCP/IP mode. accept validates, saves the web remote
 * box and writes the three values, and closes the dialog only when every check passes.
 */
#include "plugin/dialogs/CServerSettingsDialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

#include "common/CSettingsKey.h"
#include "common/PeerAccess.h"
#include "plugin/CServerApp.h"
#include "plugin/dialogs/CServerAboutDialog.h"
#include "plugin/dialogs/DialogUnits.h"
#include "plugin/dialogs/WebRemoteBox.h"
#include "protocol/AnsiText.h"

namespace zorva {

namespace {

// Inclusive range of accepted TCP/IP server ports, matching PORT_RANGE_TEXT: 1001 to 65334.
constexpr std::uint32_t LOWEST_PORT = 1001;
constexpr std::uint32_t HIGHEST_PORT = 65334;

const char* const NOT_A_NUMBER_TEXT = "Bitte geben Sie eine positive ganze Zahl ein.";
const char* const EMPTY_HOST_QUESTION =
    "Wenn Sie keinen Hostnamen eingeben, kann kein Gerät auf das Plugin zugreifen. Ist dies "
    "beabsichtigt?";
const char* const PORT_RANGE_TEXT =
    "Der Port muß eine Zahl größer als 1000 und kleiner als 65335 sein!";

// Radio indicators drawn in the text's colour. The platform style draws the
// ring a shade darker than the window and fills it with the base colour,
// which on a dark theme leaves an unticked button all but invisible.
class PlainRadioStyle final : public QProxyStyle {
public:
    // Only the radio indicator is drawn here; every other element goes to the wrapped style.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_IndicatorRadioButton) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // An enabled button takes its colours from the Normal group, a disabled one from the
        // Disabled group.
        const QPalette::ColorGroup group =
            (option->state & State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        const QColor ink = option->palette.color(group, QPalette::WindowText);
        // The ring is a square two pixels smaller than the indicator's shorter side, centred in
        // it; a 13x13 indicator gives an 11-pixel ring.
        const qreal side = std::min(option->rect.width(), option->rect.height()) - 2.0;
        QRectF ring(0, 0, side, side);
        ring.moveCenter(QRectF(option->rect).center());
        // save and restore keep the pen, brush and antialiasing from carrying over into later
        // drawing with the same painter.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ink, 1.5));
        painter->setBrush(option->palette.color(group, QPalette::Base));
        painter->drawEllipse(ring);
        if (option->state & State_On) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(ink);
            // The dot's radius is side/4.5, about 2.4 pixels for an 11-pixel ring.
            painter->drawEllipse(ring.center(), side / 4.5, side / 4.5);
        }
        painter->restore();
    }
};

QRadioButton* MakeRadioButton(const QString& text, const char* id) {
    auto* button = new QRadioButton(text);
    button->setObjectName(id);
    button->setFocusPolicy(Qt::ClickFocus);  // until it is ticked
    // Owned by the button, so it outlives the button's own use of it.
    auto* style = new PlainRadioStyle;
    style->setParent(button);
    button->setStyle(style);
    return button;
}

// Stored strings are ANSI text; these convert them through UTF-16 to and from the QString shown in
// the line edit.
QString FromAnsi(const std::string& text) {
    return QString::fromStdU16String(AnsiToUtf16(text));
}

std::string ToAnsi(const QString& text) {
    return Utf16ToAnsi(text.toStdU16String());
}

}  // namespace

CServerSettingsDialog::CServerSettingsDialog(Prompter& prompter, UrlOpener& urlOpener,
                                             QWidget* parent)
    : QDialog(parent), prompter_(prompter), urlOpener_(urlOpener) {
    setObjectName("2000");
    setWindowTitle("Zorva Einstellungen");
    setFont(DialogFont());

    activeSync_ =
        MakeRadioButton(QString::fromUtf8("Nur Verbindungen über &ActiveSync zulassen"), "2002");
    tcpIp_ = MakeRadioButton("Normale &TCP/IP Verbindung benutzen", "2003");
    auto* modes = new QButtonGroup(this);
    modes->addButton(activeSync_, 0);
    modes->addButton(tcpIp_, 1);
    // As in a dialog's radio group, Tab reaches the ticked button only; the
    // arrow keys move between the two.
    for (QRadioButton* button : {activeSync_, tcpIp_}) {
        // The focus policy follows the ticked state, so Tab reaches only the ticked button and the
        // other takes focus only by click.
        connect(button, &QRadioButton::toggled, button, [button](bool on) {
            button->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
        });
    }

    hostLabel_ =
        new QLabel(QString::fromUtf8("&IP oder Hostname des Gerätes, das Winamp steuern darf:"));
    hostLabel_->setObjectName("2005");
    hostEdit_ = new QLineEdit;
    hostEdit_->setObjectName("2000");
    hostLabel_->setBuddy(hostEdit_);
    portLabel_ = new QLabel("Server-&Port:");
    portLabel_->setObjectName("2006");
    portEdit_ = new QLineEdit;
    portEdit_->setObjectName("2001");
    // Only digits can be typed, but an empty field or a number too large for 32 bits still gets
    // through; MoveControlsToFields rejects those.
    portEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), portEdit_));
    portEdit_->setMaximumWidth(DialogUnitsToPixels(50, 0).width());
    portLabel_->setBuddy(portEdit_);

    auto* ok = new QPushButton("OK");
    ok->setObjectName("1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Abbrechen");
    cancel->setObjectName("2");
    auto* about = new QPushButton(QString::fromUtf8("&Über Zorva"));
    about->setObjectName("2004");

    const int indent = DialogUnitsToPixels(12, 0).width();
    auto* details = new QGridLayout;
    details->setContentsMargins(indent, 0, 0, 0);
    details->addWidget(hostLabel_, 0, 0, 1, 2);
    details->addWidget(hostEdit_, 1, 0, 1, 2);
    details->addWidget(portLabel_, 2, 0);
    details->addWidget(portEdit_, 2, 1, Qt::AlignLeft);
    details->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(about);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    // Sized from its content, so no text is cut whatever the font.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(activeSync_);
    layout->addWidget(tcpIp_);
    layout->addLayout(details);
    webRemote_ = new WebRemoteBox(QString(), this);
    layout->addWidget(webRemote_);
    layout->addStretch(1);
    layout->addLayout(buttons);

    connect(activeSync_, &QRadioButton::clicked, this, [this] { UpdateControls(); });
    connect(tcpIp_, &QRadioButton::clicked, this, [this] { UpdateControls(); });
    connect(ok, &QPushButton::clicked, this, &CServerSettingsDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(about, &QPushButton::clicked, this, [this] { ShowAbout(); });

    CSettingsKey key;
    key.SetKeyPath(ZORVA_KEY_PATH);
    // The value is read as signed, so a stored value outside 0..1 falls back to mode 0; both 2 and
    // 0xFFFFFFFF give 0.
    const auto mode = static_cast<std::int32_t>(key.ReadDword("ActiveSyncModeOff", 0));
    connectionMode = (mode < 0 || mode > 1) ? 0 : mode;
    port = key.ReadDword("ServerPort", DEFAULT_SERVER_PORT);
    host = FromAnsi(key.ReadString("RemoteHost", ""));
    // The fields are filled first, then copied to the controls; UpdateControls then enables host
    // and port according to the mode just set.
    MoveFieldsToControls();
    UpdateControls();
}

void CServerSettingsDialog::MoveFieldsToControls() {
    hostEdit_->setText(host);
    portEdit_->setText(QString::number(port));
    activeSync_->setChecked(connectionMode == 0);
    tcpIp_->setChecked(connectionMode == 1);
}

bool CServerSettingsDialog::MoveControlsToFields(bool report) {
    host = hostEdit_->text();
    // -1 when neither button is ticked; UpdateControls then disables host and port, and accept
    // skips their checks.
    connectionMode = activeSync_->isChecked() ? 0 : (tcpIp_->isChecked() ? 1 : -1);
    bool isNumber = false;
    // toULongLong fails on empty text. Values above 0xFFFFFFFF are rejected so the cast below
    // keeps every bit. "70000" passes here and is caught later by the range check in accept.
    const qulonglong value = portEdit_->text().toULongLong(&isNumber);
    if (!isNumber || value > 0xFFFFFFFFull) {
        // report is false when UpdateControls calls this, so a half-typed port shows no message
        // while a mode is being clicked.
        if (report) {
            prompter_.Ask(NOT_A_NUMBER_TEXT, MESSAGE_CAPTION, PromptButtons::Ok, PromptIcon::Error);
            portEdit_->setFocus();
            portEdit_->selectAll();
        }
        return false;
    }
    port = static_cast<std::uint32_t>(value);
    return true;
}

void CServerSettingsDialog::UpdateControls() {
    // Called for connectionMode only; when the port text is not a number, the port field keeps its
    // previous value.
    MoveControlsToFields(false);
    const bool tcpIp = connectionMode == 1;
    for (QWidget* control : {static_cast<QWidget*>(hostLabel_), static_cast<QWidget*>(hostEdit_),
                             static_cast<QWidget*>(portLabel_), static_cast<QWidget*>(portEdit_)})
        control->setEnabled(tcpIp);
}

void CServerSettingsDialog::accept() {
    if (!MoveControlsToFields(true))
        return;
    // Host and port are checked only in TCP/IP mode; in the other mode they are saved as they
    // stand.
    if (connectionMode == 1) {
        // An empty host needs the answer Yes; any other answer leaves the dialog open.
        if (host.isEmpty() &&
            prompter_.Ask(EMPTY_HOST_QUESTION, MESSAGE_CAPTION, PromptButtons::YesNo,
                          PromptIcon::Question) != PromptAnswer::Yes)
            return;
        // 1000 and 65335 are refused; 1001 and 65334 pass.
        if (port < LOWEST_PORT || port > HIGHEST_PORT) {
            prompter_.Ask(PORT_RANGE_TEXT, MESSAGE_CAPTION, PromptButtons::Ok, PromptIcon::Error);
            return;
        }
    }
    // The web remote box's port is checked in either mode, and a refusal shows the same range
    // message.
    if (!webRemote_->PortAcceptable()) {
        prompter_.Ask(PORT_RANGE_TEXT, MESSAGE_CAPTION, PromptButtons::Ok, PromptIcon::Error);
        return;
    }
    CSettingsKey key;
    key.SetKeyPath(ZORVA_KEY_PATH);
    // The web remote box is saved first, then the three values; nothing is written unless every
    // check above passed.
    webRemote_->Save();
    key.WriteDword("ServerPort", port);
    key.WriteString("RemoteHost", ToAnsi(host));
    key.WriteDword("ActiveSyncModeOff", static_cast<std::uint32_t>(connectionMode));
    // Only this call closes the dialog with OK; every failed check above returns and leaves it
    // open.
    QDialog::accept();
}

void CServerSettingsDialog::ShowAbout() {
    // The about box is modal with this dialog as parent; exec returns when it is closed.
    CServerAboutDialog about(urlOpener_, this);
    about.exec();
}

}  // namespace zorva
