#include "launcher/CTrayDialog.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <cassert>

#include "launcher/LauncherResources.h"
#include "platform/x11/X11ManagedWindow.h"

namespace zorva {

CTrayDialog::CTrayDialog(NotifyArea& notifyArea, QWidget* parent)
    : QDialog(parent), notifyArea_(notifyArea) {
    // The window exists from here on: the record may name it.
    record_.window = this;
    record_.id = TRAY_ICON_ID;
    SetManagedWindow(WatchManagedWindow(*this));
}

CTrayDialog::~CTrayDialog() {
    OnDestroy();
}

void CTrayDialog::SetTrayIcon(int iconId) {
    const QIcon icon = LoadIconResource(iconId);
    if (icon.isNull())
        return;
    record_.icon = icon;
    record_.flags |= NIF_ICON;
}

void CTrayDialog::SetTrayMenu(int menuId) {
    menu_ = LoadMenuResource(menuId, this);
}

void CTrayDialog::SetMinimizeToTray(bool on) {
    minimizeToTray_ = on;
}

void CTrayDialog::SetTrayTip(const QString& tip) {
    // The record holds 63 bytes and a terminating zero.
    QByteArray bytes = tip.toUtf8();
    QString fitted = tip;
    while (bytes.size() > NOTIFY_TIP_BYTES - 1) {
        fitted.chop(1);
        bytes = fitted.toUtf8();
    }
    record_.tip = fitted;
    record_.flags |= NIF_TIP;
}

bool CTrayDialog::AddTrayIcon() {
    if (iconAdded_)
        return true;
    iconAdded_ = notifyArea_.Add(record_);
    return iconAdded_;
}

QMenu* CTrayDialog::TrayPopup() const {
    return menu_ ? SubMenu(*menu_, 0) : nullptr;
}

QAction* CTrayDialog::TrayAction(int command) const {
    QMenu* popup = TrayPopup();
    if (!popup)
        return nullptr;
    for (QAction* action : popup->actions()) {
        if (!action->isSeparator() && !action->menu() && action->data().toInt() == command)
            return action;
    }
    return nullptr;
}

void CTrayDialog::SetManagedWindow(std::unique_ptr<ManagedWindow> managed) {
    managed_ = std::move(managed);
    activationPending_ = false;
    if (managed_)
        managed_->OnStateChanged([this](ManagedState state) { OnManagedStateChanged(state); });
}

void CTrayDialog::OnTrayNotify(std::uintptr_t iconId, std::intptr_t mouseMessage) {
    if (iconId != TRAY_ICON_ID)
        return;
    const QPoint cursor = QCursor::pos();
    switch (mouseMessage) {
        case WM_MOUSEMOVE_MESSAGE:
            OnTrayMouseMove(cursor);
            break;
        case WM_LBUTTONDOWN_MESSAGE:
            OnTrayLButtonDown(cursor);
            break;
        case WM_LBUTTONDBLCLK_MESSAGE:
            OnTrayLButtonDblClk(cursor);
            break;
        case WM_RBUTTONDOWN_MESSAGE:
        case WM_CONTEXTMENU_MESSAGE:
            OnTrayRButtonDown(cursor);
            break;
        case WM_RBUTTONDBLCLK_MESSAGE:
            OnTrayRButtonDblClk(cursor);
            break;
        default:
            break;
    }
}

void CTrayDialog::OnMinimize() {
    if (!minimizeToTray_) {
        showMinimized();
        return;
    }
    // Without an icon the window would be lost: then it stays as it is.
    if (AddTrayIcon())
        hide();
}

void CTrayDialog::OnIconified() {
    if (!minimizeToTray_ || !isVisible())
        return;
    // Withdrawn from the iconic state as it stands. Restoring it first and
    // hiding it under that request raced with the manager.
    if (AddTrayIcon())
        hide();
    else if (managed_)
        managed_->RequestActivation(managed_->LastUserTime());
    else
        showNormal();  // without an icon the window would be lost
}

void CTrayDialog::OnManagedStateChanged(ManagedState state) {
    if (state == ManagedState::Iconic) {
        // A minimise after the restore overrides it.
        activationPending_ = false;
        OnIconified();
    } else if (state == ManagedState::Normal) {
        if (activationPending_) {
            // Only ever pending while a managed window is there.
            assert(managed_);
            activationPending_ = false;
            managed_->RequestActivation(activationTime_);
        }
        // Shown again soon after it was hidden while active, the window
        // still has Qt's focus, and Qt skips the focus it gets back: the
        // widgets would then believe the window inactive.
        if (QGuiApplication::focusWindow() == windowHandle() && !isActiveWindow())
            QApplication::setActiveWindow(this);
    }
}

void CTrayDialog::ActivateWhenShown() {
    if (!managed_) {
        activateWindow();
        return;
    }
    // The manager's own request: a toolkit's activation is turned down as
    // focus stealing now and then, and one that waits for the window to be
    // mapped can come after the user has minimised it again.
    activationTime_ = managed_->LastUserTime();
    activationPending_ = managed_->State() == ManagedState::Withdrawn;
    if (!activationPending_)
        managed_->RequestActivation(activationTime_);
}

void CTrayDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt can miss an iconify that follows a restore closely; where the
    // manager's own view is at hand, only that counts.
    if (event->type() != QEvent::WindowStateChange || managed_ || !minimizeToTray_ ||
        !isMinimized())
        return;
    // Once the window manager is done iconifying.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isMinimized())
                OnIconified();
        },
        Qt::QueuedConnection);
}

void CTrayDialog::setVisible(bool visible) {
    if (!visible)
        activationPending_ = false;
    // Hidden while iconified, the window would come back iconified.
    if (visible && isHidden() && isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QDialog::setVisible(visible);
}

void CTrayDialog::OnTrayLButtonDown(QPoint) {}

void CTrayDialog::OnTrayLButtonDblClk(QPoint) {
    show();
    raise();
    ActivateWhenShown();
    setFocus();
}

void CTrayDialog::OnTrayRButtonDown(QPoint cursor) {
    QMenu* popup = TrayPopup();
    if (!popup)
        return;
    // Bottom edge at the cursor, left edge at its x.
    const QPoint topLeft(cursor.x(), cursor.y() - popup->sizeHint().height());
    popup->exec(topLeft);
    const auto actions = popup->actions();
    if (defaultItem_ >= 0 && defaultItem_ < actions.size())
        popup->setDefaultAction(actions[defaultItem_]);
}

void CTrayDialog::OnTrayRButtonDblClk(QPoint) {}

void CTrayDialog::OnTrayMouseMove(QPoint) {}

void CTrayDialog::OnDestroy() {
    if (record_.window && record_.id > 0 && iconAdded_) {
        notifyArea_.Delete(record_);
        iconAdded_ = false;
    }
}

}  // namespace zorva
