#pragma once
// NotifyArea on QSystemTrayIcon. Window thread only.

#include <QSystemTrayIcon>
#include <map>
#include <memory>

#include "launcher/NotifyArea.h"

namespace zorva {

class QtNotifyArea : public NotifyArea {
public:
    // Also true where no one sees the desktop (an offscreen platform): the
    // launcher then keeps to its hidden window, as it always has.
    bool Exists() const override;
    bool Add(const NotifyIconData& record) override;
    bool Delete(const NotifyIconData& record) override;

    // The mouse message that a tray activation stands for.
    static std::intptr_t MouseMessageFor(QSystemTrayIcon::ActivationReason reason);

private:
    std::map<std::pair<TrayWindow*, std::uint32_t>, std::unique_ptr<QSystemTrayIcon>> icons_;
};

}  // namespace zorva
