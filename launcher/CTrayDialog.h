#pragma once
// A dialog that owns an icon in the notification area: the icon's pop-up
// menu, mouse events on it, hiding into it on minimise, and deleting it when
// the window goes. Window thread only.

#include <QDialog>
#include <QPoint>
#include <memory>

#include "launcher/NotifyArea.h"

class QMenu;

namespace zorva {

class CTrayDialog : public QDialog, public TrayWindow {
    Q_OBJECT
public:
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

    // Messages of the window: WM_TRAY_NOTIFY, WM_SYSCOMMAND, WM_DESTROY;
    // derived windows add theirs. Returns the message's result.
    std::intptr_t WindowProc(std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) override;

    const NotifyIconData& IconRecord() const { return record_; }
    bool IconAdded() const { return iconAdded_; }
    bool MinimizeToTray() const { return minimizeToTray_; }
    // The icon's pop-up (pop-up 0 of the tray menu), or nullptr.
    QMenu* TrayPopup() const;

protected:
    virtual void OnTrayLButtonDown(QPoint cursor);
    virtual void OnTrayLButtonDblClk(QPoint cursor);
    virtual void OnTrayRButtonDown(QPoint cursor);
    virtual void OnTrayRButtonDblClk(QPoint cursor);
    virtual void OnTrayMouseMove(QPoint cursor);

    // WM_DESTROY: deletes the icon if it was added. Safe to call twice.
    void OnDestroy();

    void changeEvent(QEvent* event) override;

public:
    void setVisible(bool visible) override;

private:
    void OnTrayNotify(std::uintptr_t id, std::intptr_t mouseMessage);
    void OnSysCommand(std::uintptr_t command);

    NotifyArea& notifyArea_;
    bool minimizeToTray_ = true;
    bool iconAdded_ = false;
    NotifyIconData record_;
    std::unique_ptr<QMenu> menu_;
    int defaultItem_ = 0;
    bool minimizing_ = false;  // a minimise of our own is under way
};

}  // namespace zorva
