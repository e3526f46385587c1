/*
 * Keeps one QSystemTrayIcon per (window, id) pair in a map and turns Qt activation reasons into
 * the mouse messages a TrayWindow gets through OnTrayNotify. Add creates and shows an icon; Delete
 * hides and destroys it.
 */
#include "launcher/QtNotifyArea.h"

#include "platform/qt/Headless.h"

namespace zorva {

std::intptr_t QtNotifyArea::MouseMessageFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Context:
            return WM_RBUTTONDOWN_MESSAGE;
        case QSystemTrayIcon::DoubleClick:
            return WM_LBUTTONDBLCLK_MESSAGE;
        case QSystemTrayIcon::Trigger:
            return WM_LBUTTONDOWN_MESSAGE;
        case QSystemTrayIcon::MiddleClick:
            return WM_MBUTTONDOWN_MESSAGE;
        case QSystemTrayIcon::Unknown:
            break;
    }
    // Unknown falls through to 0.
    return 0;
}

bool QtNotifyArea::Exists() const {
    // Headless counts as existing even without a tray, but Add then fails because it checks real
    // tray availability.
    return IsHeadless() || QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtNotifyArea::Add(const NotifyIconData& record) {
    const auto key = std::make_pair(record.window, record.id);
    // A null window, or an id that window already holds, is refused.
    if (!record.window || icons_.count(key) || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    auto icon = std::make_unique<QSystemTrayIcon>();
    if (record.flags & NIF_ICON)
        icon->setIcon(record.icon);
    if (record.flags & NIF_TIP)
        icon->setToolTip(record.tip);
    if (record.flags & NIF_MESSAGE) {
        TrayWindow* window = record.window;
        const std::uint32_t id = record.id;
        // Captures the raw window pointer, so the window must outlive the icon or delete it first.
        QObject::connect(icon.get(), &QSystemTrayIcon::activated,
                         [window, id](QSystemTrayIcon::ActivationReason reason) {
                             window->OnTrayNotify(id, MouseMessageFor(reason));
                         });
    }
    icon->show();
    icons_.emplace(key, std::move(icon));
    return true;
}

bool QtNotifyArea::Delete(const NotifyIconData& record) {
    const auto found = icons_.find(std::make_pair(record.window, record.id));
    if (found == icons_.end())
        return false;
    found->second->hide();
    icons_.erase(found);
    return true;
}

}  // namespace zorva
