#pragma once
// A dialog that owns an icon in the notification area: the icon's pop-up
// menu, mouse events on it, hiding into it on minimise, and deleting it when
// the window goes. Window thread only.

#include <QDialog>
#include <QPoint>
#include <memory>

#include "launcher/NotifyArea.h"
#include "platform/ManagedWindow.h"

class QAction;
class QMenu;

namespace zorva {

class CTrayDialog : public QDialog, public TrayWindow {
    Q_OBJECT
public:
    // Follows the window manager's own view of the window where there is one.
    explicit CTrayDialog(NotifyArea& notifyArea, QWidget* parent = nullptr);
    // Deletes the icon from the notification area (the window's destroy).
    ~CTrayDialog() override;

    // For the derived window's initialisation.
    void SetTrayIcon(int iconId);
    void SetTrayMenu(int menuId);
    void SetMinimizeToTray(bool on);
    void SetTrayTip(const QString& tip);
    // Adds the icon once; true when it is (or already was) shown.
    bool AddTrayIcon();
    // Whether the desktop has a notification area at all.
    bool NotifyAreaExists() const { return notifyArea_.Exists(); }

    // Replaces the window manager's view of this window (nullptr: none,
    // Qt's window state is all there is).
    void SetManagedWindow(std::unique_ptr<ManagedWindow> managed);

    const NotifyIconData& IconRecord() const { return record_; }
    bool IconAdded() const { return iconAdded_; }
    bool MinimizeToTray() const { return minimizeToTray_; }
    // The icon's pop-up (pop-up 0 of the tray menu), or nullptr.
    QMenu* TrayPopup() const;
    // The pop-up's item for menu command `command`, or nullptr.
    QAction* TrayAction(int command) const;

    void setVisible(bool visible) override;

public slots:
    // An event on the icon: its identifier and the mouse message.
    void OnTrayNotify(std::uintptr_t iconId, std::intptr_t mouseMessage) override;
    // The window's minimise box or system menu asks to minimise.
    void OnMinimize();

protected:
    virtual void OnTrayLButtonDown(QPoint cursor);
    virtual void OnTrayLButtonDblClk(QPoint cursor);
    virtual void OnTrayRButtonDown(QPoint cursor);
    virtual void OnTrayRButtonDblClk(QPoint cursor);
    virtual void OnTrayMouseMove(QPoint cursor);

    // Deletes the icon if it was added. Safe to call twice.
    void OnDestroy();

    void changeEvent(QEvent* event) override;

private:
    // The window manager has iconified the window.
    void OnIconified();
    void OnManagedStateChanged(ManagedState state);
    // Raised and given the focus, once the manager shows the window.
    void ActivateWhenShown();

    NotifyArea& notifyArea_;
    bool minimizeToTray_ = true;
    bool iconAdded_ = false;
    NotifyIconData record_;
    std::unique_ptr<QMenu> menu_;
    int defaultItem_ = 0;
    std::unique_ptr<ManagedWindow> managed_;
    bool activationPending_ = false;
    std::uint32_t activationTime_ = 0;
};

}  // namespace zorva
