#include "launcher/CLauncherDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRect>
#include <QVBoxLayout>
#include <cassert>

#include "launcher/LauncherResources.h"
#include "platform/Prompter.h"

namespace zorva {
namespace {

// The banner's 160 x 55 dialog units at the original 8-point face.
constexpr QSize BANNER_SIZE(240, 89);
constexpr int GROUP_MARGIN = 7;

QString NoticeText() {
    return QStringLiteral(
               "ZorvaLauncher Version %1\n\n"
               "Startet den Player auf Anfrage des Zorva Clients.\n\n"
               "Copyright (C) Oskavel\nAlle Rechte vorbehalten.")
        .arg(QStringLiteral(ZORVA_VERSION));
}

}  // namespace

CLauncherDialog::CLauncherDialog(NotifyArea& notifyArea, Prompter& prompter,
                                 std::unique_ptr<LauncherService> service, QWidget* parent)
    : CTrayDialog(notifyArea, parent),
      prompter_(prompter),
      service_(std::move(service)),
      icon_(LoadIconResource(IDI_TRAY)) {
    assert(service_);
    BuildControls();
    OnInitDialog();
}

CLauncherDialog::~CLauncherDialog() {
    // Normally stopped by the cancel operation; this covers a window that
    // is destroyed without it.
    service_->Stop(STOP_WAIT);
}

void CLauncherDialog::BuildControls() {
    setObjectName(QString::number(IDD_LAUNCHER));
    setWindowTitle(QString::fromLatin1(LAUNCHER_CAPTION));
    // An ordinary top-level window: window managers give a dialog type, or
    // a window owned by another, no minimise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setFixedSize(BANNER_SIZE);
    banner->setPixmap(LoadBitmapResource(IDB_LAUNCHER_BANNER));
    banner->setScaledContents(true);

    auto* group = new QGroupBox(this);
    group->setObjectName(QString::number(IDC_NOTICE_GROUP));
    auto* notice = new QLabel(NoticeText(), group);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    notice->setWordWrap(true);
    (new QVBoxLayout(group))->addWidget(notice);
    group->setFixedWidth(BANNER_SIZE.width() - 2 * GROUP_MARGIN);

    // Sized from its content: the notice wraps to the banner's width and
    // the window grows downwards with the font.
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(banner);
    auto* framed = new QVBoxLayout;
    framed->setContentsMargins(GROUP_MARGIN, 0, GROUP_MARGIN, GROUP_MARGIN);
    framed->addWidget(group);
    layout->addLayout(framed);
}

void CLauncherDialog::OnInitDialog() {
    setWindowIcon(icon_);
    SetTrayIcon(IDI_TRAY);
    SetTrayMenu(IDR_TRAY_MENU);
    // Without a notification area the window is all the user has of the
    // launcher: hidden, or withdrawn on minimise, it would be lost.
    trayless_ = !NotifyAreaExists();
    SetMinimizeToTray(!trayless_);
    SetTrayTip(QString::fromLatin1(LAUNCHER_CAPTION));
    if (!trayless_)
        AddTrayIcon();

    service_->Start();

    // Queued, as a posted command would be: the menu has closed and set its
    // default item before the command runs.
    if (QAction* about = TrayAction(ID_TRAY_ABOUT))
        connect(about, &QAction::triggered, this, &CLauncherDialog::OnAbout, Qt::QueuedConnection);
    if (QAction* exit = TrayAction(ID_TRAY_EXIT))
        connect(exit, &QAction::triggered, this, &CLauncherDialog::OnCancel, Qt::QueuedConnection);

    hideTimer_.setObjectName(QString::number(TIMER_HIDE));
    hideTimer_.setInterval(TIMER_HIDE_PERIOD);
    connect(&hideTimer_, &QTimer::timeout, this, &CLauncherDialog::OnHideTimer);
    if (trayless_) {
        // Once the window is up, as the hide would have come.
        QMetaObject::invokeMethod(this, &CLauncherDialog::SayTrayless, Qt::QueuedConnection);
        return;
    }
    hideTimer_.start();
}

void CLauncherDialog::SayTrayless() {
    if (!ending_)
        prompter_.Ask(NO_TRAY_NOTE, LAUNCHER_CAPTION, PromptButtons::Ok, PromptIcon::Information);
}

void CLauncherDialog::OnHideTimer() {
    hide();
    hideTimer_.stop();
}

void CLauncherDialog::OnAbout() {
    show();
}

std::intptr_t CLauncherDialog::OnLauncherExit(std::uintptr_t wParam) {
    if (wParam == 1) {
        quietExit_ = true;
        OnCancel();
    }
    return 0;
}

void CLauncherDialog::OnCancel() {
    if (ending_)
        return;
    if (!quietExit_ && prompter_.Ask(EXIT_QUESTION, LAUNCHER_CAPTION, PromptButtons::YesNo,
                                     PromptIcon::Question) != PromptAnswer::Yes)
        return;
    // A quiet exit may have come in while the question was open.
    if (ending_)
        return;
    ending_ = true;
    serviceEndedInTime_ = service_->Stop(STOP_WAIT);
    hideTimer_.stop();
    QDialog::done(QDialog::Rejected);
}

void CLauncherDialog::reject() {
    OnCancel();
}

void CLauncherDialog::closeEvent(QCloseEvent* event) {
    // The close box asks like every other way out; No leaves the window.
    event->ignore();
    OnCancel();
}

void CLauncherDialog::paintEvent(QPaintEvent* event) {
    if (!isMinimized()) {
        CTrayDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QSize size(16, 16);
    const QPoint topLeft((width() - size.width()) / 2, (height() - size.height()) / 2);
    icon_.paint(&painter, QRect(topLeft, size));
}

}  // namespace zorva
