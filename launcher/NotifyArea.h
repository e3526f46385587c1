#pragma once
// The notification area (the taskbar's icon tray): add an icon for a window,
// delete it again. Events on the icon come back to the window's
// OnTrayNotify (what the shell sends as record.callbackMessage) with the
// record's id and the mouse message. Window thread only.

#include <QIcon>
#include <QString>
#include <cstdint>

#include "launcher/LauncherIds.h"

namespace zorva {

// Receives the icon's events.
class TrayWindow {
public:
    virtual ~TrayWindow() = default;
    virtual void OnTrayNotify(std::uintptr_t iconId, std::intptr_t mouseMessage) = 0;
};

// The icon record handed to the notification area.
struct NotifyIconData {
    std::uint32_t size = NOTIFY_ICON_RECORD_SIZE;
    TrayWindow* window = nullptr;
    std::uint32_t id = 0;
    std::uint32_t flags = NIF_MESSAGE;
    std::uint32_t callbackMessage = WM_TRAY_NOTIFY;
    QIcon icon;
    QString tip;  // at most NOTIFY_TIP_BYTES - 1 bytes
};

class NotifyArea {
public:
    virtual ~NotifyArea() = default;
    // Whether the desktop has a notification area at all (GNOME without an
    // extension has none); Add may still fail for a moment where it does.
    virtual bool Exists() const = 0;
    // False when there is no notification area or the icon is there already.
    virtual bool Add(const NotifyIconData& record) = 0;
    // False when no such icon was there.
    virtual bool Delete(const NotifyIconData& record) = 0;
};

}  // namespace zorva
