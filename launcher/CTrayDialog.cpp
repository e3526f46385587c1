#include "launcher/CTrayDialog.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>

#include "launcher/LauncherResources.h"

namespace zorva {

CTrayDialog::CTrayDialog(NotifyArea& notifyArea, QWidget* parent)
    : QDialog(parent), notifyArea_(notifyArea) {
    // The window exists from here on: the record may name it.
    record_.window = this;
    record_.id = TRAY_ICON_ID;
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
    QMenu* popup = TrayPopup();
    if (!popup)
        return;
    for (QAction* action : popup->actions()) {
        if (action->isSeparator() || action->menu())
            continue;
        const int command = action->data().toInt();
        // Queued, as a posted command would be: the menu has closed and set
        // its default item before the command runs.
        connect(
            action, &QAction::triggered, this,
            [this, command] { WindowProc(WM_COMMAND_MESSAGE, command, 0); }, Qt::QueuedConnection);
    }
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

std::intptr_t CTrayDialog::WindowProc(std::uint32_t message, std::uintptr_t wParam,
                                      std::intptr_t lParam) {
    switch (message) {
        case WM_TRAY_NOTIFY:
            OnTrayNotify(wParam, lParam);
            return 0;
        case WM_SYSCOMMAND_MESSAGE:
            OnSysCommand(wParam);
            return 0;
        case WM_DESTROY_MESSAGE:
            OnDestroy();
            return 0;
        default:
            return 0;
    }
}

void CTrayDialog::OnTrayNotify(std::uintptr_t id, std::intptr_t mouseMessage) {
    if (id != TRAY_ICON_ID)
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

void CTrayDialog::OnSysCommand(std::uintptr_t command) {
    if ((command & 0xFFF0) != SC_MINIMIZE)
        return;
    if (minimizeToTray_) {
        // Without an icon the window would be lost: then it stays as it is.
        if (AddTrayIcon())
            hide();
        return;
    }
    minimizing_ = true;
    showMinimized();
    minimizing_ = false;
}

void CTrayDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || minimizing_ || !minimizeToTray_ ||
        !isMinimized())
        return;
    // The window manager has iconified the window already. Once it is done,
    // the window is withdrawn from the iconic state as it stands: restoring
    // it first and hiding it under that request raced with the manager, which
    // then kept an iconified window Qt believed hidden, or never showed it again.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isMinimized() || !isVisible())
                return;
            if (AddTrayIcon())
                hide();
            else
                showNormal();  // without an icon the window would be lost
        },
        Qt::QueuedConnection);
}

void CTrayDialog::setVisible(bool visible) {
    // Hidden while iconified, the window would come back iconified.
    if (visible && isHidden() && isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QDialog::setVisible(visible);
}

void CTrayDialog::OnTrayLButtonDown(QPoint) {}

void CTrayDialog::OnTrayLButtonDblClk(QPoint) {
    show();
    raise();
    activateWindow();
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
