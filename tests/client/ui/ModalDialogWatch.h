#pragma once
// Acts on a modal dialog that the code under test opens and waits in. Test
// thread only.

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace zorva::test {

// Runs `action` once a modal dialog named `id` is open; stops watching when
// the returned object goes.
inline std::unique_ptr<QTimer> WhenModalOpens(const QString& id,
                                              std::function<void(QDialog&)> action) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(10);
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, raw, [raw, id, action = std::move(action)] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal != nullptr && modal->objectName() == id) {
            raw->stop();
            action(*modal);
        }
    });
    timer->start();
    return timer;
}

}  // namespace zorva::test
