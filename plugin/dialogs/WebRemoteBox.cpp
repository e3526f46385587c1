/*
 * Builds the web-remote group box and keeps it in step with its state. The constructor reads the
 * stored web settings, lays out the widgets and connects the switch, the port field and the
 * re-pair button to Update. Update recomputes what is enabled and visible, the address text, the
 * QR image and the hint. Save writes the switch, the port and the verifier of a token made in this
 * dialog, and PortAcceptable gates the settings dialog's OK.
 */
#include "plugin/dialogs/WebRemoteBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "web/PairingQr.h"
#include "web/WebDoor.h"
#include "web/WebSettings.h"
#include "web/WebToken.h"

namespace zorva {

namespace {

// PortAcceptable allows only 1001..65334 while the switch is on.
constexpr std::uint32_t LOWEST_PORT = 1001;
constexpr std::uint32_t HIGHEST_PORT = 65334;
// Each QR module becomes a 4-pixel square inside a white margin four modules wide.
constexpr int MODULE_PIXELS = 4;
constexpr int QUIET_MODULES = 4;

const char* const FRESH_HINT =
    "Scannen Sie den QR-Code mit dem Telefon oder öffnen Sie dort die Adresse mit dem Code. "
    "Der Code wird nur jetzt angezeigt.";
const char* const PAIRED_HINT =
    "Ein weiteres Gerät koppeln Sie auf einem schon gekoppelten Gerät mit „Weiteres Gerät "
    "koppeln“. „Neu koppeln“ macht einen neuen Code; alle gekoppelten Geräte müssen dann neu "
    "scannen.";
const char* const RANDOM_FAILED_HINT = "Es konnte kein Code erzeugt werden.";

// A text the encoder refuses gives a null pixmap, so the code label shows nothing. A 25-module
// code becomes (25 + 8) * 4 = 132 pixels square.
QPixmap QrPixmap(const std::string& text) {
    const auto modules = EncodeQr(text);
    if (!modules)
        return {};
    const int side = (modules->size + 2 * QUIET_MODULES) * MODULE_PIXELS;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules->size; ++y) {
        for (int x = 0; x < modules->size; ++x) {
            if (modules->IsDark(x, y))
                painter.fillRect((x + QUIET_MODULES) * MODULE_PIXELS,
                                 (y + QUIET_MODULES) * MODULE_PIXELS, MODULE_PIXELS, MODULE_PIXELS,
                                 Qt::black);
        }
    }
    return QPixmap::fromImage(image);
}

}  // namespace

QString FirstLanAddress() {
    // The first IPv4 entry of the first up, running, non-loopback interface in Qt's order wins.
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                return entry.ip().toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

WebRemoteBox::WebRemoteBox(QString pcAddress, QWidget* parent)
    : QGroupBox(QStringLiteral("Web-Fernbedienung"), parent),
      pcAddress_(pcAddress.isEmpty() ? FirstLanAddress() : std::move(pcAddress)) {
    setObjectName(QStringLiteral("webRemote"));
    const WebSettings settings = ReadWebSettings();
    // A stored verifier means a device was paired before; it picks the hint and keeps switch-on
    // from making a token.
    paired_ = !settings.tokenVerifier.empty();

    enabled_ = new QCheckBox(QStringLiteral("Web-Fernbedienung &einschalten"));
    enabled_->setObjectName(QStringLiteral("webEnabled"));
    enabled_->setChecked(settings.enabled);
    portLabel_ = new QLabel(QStringLiteral("&Web-Port:"));
    // A stored port of 0, which Save writes for an empty field, shows as DEFAULT_WEB_PORT.
    port_ = new QLineEdit(QString::number(settings.port != 0 ? settings.port : DEFAULT_WEB_PORT));
    port_->setObjectName(QStringLiteral("webPort"));
    // Only digits are accepted, but the empty text passes too and Port reads it as 0.
    port_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), port_));
    port_->setMaximumWidth(port_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 16);
    portLabel_->setBuddy(port_);
    address_ = new QLabel;
    address_->setObjectName(QStringLiteral("webAddress"));
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address_->setWordWrap(true);
    code_ = new QLabel;
    code_->setObjectName(QStringLiteral("webCode"));
    code_->setAlignment(Qt::AlignCenter);
    hint_ = new QLabel;
    hint_->setObjectName(QStringLiteral("webHint"));
    hint_->setWordWrap(true);
    pairAgain_ = new QPushButton(QStringLiteral("Neu &koppeln"));
    pairAgain_->setObjectName(QStringLiteral("webPairAgain"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(enabled_, 0, 0, 1, 3);
    layout->addWidget(portLabel_, 1, 0);
    layout->addWidget(port_, 1, 1, Qt::AlignLeft);
    layout->addWidget(pairAgain_, 1, 2, Qt::AlignRight);
    layout->addWidget(address_, 2, 0, 1, 3);
    layout->addWidget(code_, 3, 0, 1, 3);
    layout->addWidget(hint_, 4, 0, 1, 3);
    layout->setColumnStretch(1, 1);

    // This is connected after setChecked, so loading the stored state fires no handler; the
    // constructor's last steps make the token and run Update for that start.
    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
        // The first switch-on makes the token.
        if (on && !paired_ && !freshToken_)
            MakeToken();
        Update();
    });
    // The address and QR code both contain the port, so each edit rebuilds them.
    connect(port_, &QLineEdit::textChanged, this, [this] { Update(); });
    connect(pairAgain_, &QPushButton::clicked, this, [this] {
        MakeToken();
        Update();
    });
    if (settings.enabled && !paired_)
        MakeToken();
    Update();
}

void WebRemoteBox::MakeToken() {
    freshToken_ = MakeWebToken();
    // On failure no QR code shows, and this message stays unless Update writes another hint.
    if (!freshToken_)
        hint_->setText(QString::fromUtf8(RANDOM_FAILED_HINT));
}

std::uint32_t WebRemoteBox::Port() const {
    bool isNumber = false;
    // Empty, non-numeric or over-32-bit text gives 0; other values are not clamped, so 70000 stays
    // 70000.
    const qulonglong value = port_->text().toULongLong(&isNumber);
    return isNumber && value <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(value) : 0;
}

QString WebRemoteBox::PairingUrl() const {
    const QString host = pcAddress_ + QStringLiteral(":") + QString::number(Port());
    return freshToken_ ? QString::fromStdString(zorva::PairingUrl(host.toStdString(), *freshToken_))
                       : QStringLiteral("http://") + host + QStringLiteral("/");
}

void WebRemoteBox::Update() {
    const bool on = enabled_->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(portLabel_), static_cast<QWidget*>(port_),
                            static_cast<QWidget*>(address_), static_cast<QWidget*>(pairAgain_)})
        widget->setEnabled(on);
    address_->setVisible(on);
    hint_->setVisible(on);
    // Only a token made here can be shown, because the store keeps just its verifier.
    const bool showCode = on && freshToken_.has_value();
    code_->setVisible(showCode);
    if (!on)
        return;
    address_->setText(QStringLiteral("Adresse: ") + PairingUrl());
    if (showCode) {
        code_->setPixmap(QrPixmap(PairingUrl().toStdString()));
        hint_->setText(QString::fromUtf8(FRESH_HINT));
    } else if (paired_) {
        hint_->setText(QString::fromUtf8(PAIRED_HINT));
    }
}

bool WebRemoteBox::PortAcceptable() const {
    const std::uint32_t port = Port();
    return !enabled_->isChecked() || (port >= LOWEST_PORT && port <= HIGHEST_PORT);
}

bool WebRemoteBox::Save() const {
    WebSettings settings;
    settings.enabled = enabled_->isChecked();
    // A port above 16 bits, such as 70000, is stored as DEFAULT_WEB_PORT instead of wrapping; an
    // empty field stores 0.
    settings.port = static_cast<std::uint16_t>(Port() <= 0xFFFF ? Port() : DEFAULT_WEB_PORT);
    if (freshToken_)
        settings.tokenVerifier = WebTokenVerifier(*freshToken_);
    return WriteWebSettings(settings);
}

}  // namespace zorva
