#pragma once
// Acting inside a modal dialog that the code under test opens and runs
// with exec(): the step runs from the dialog's own event loop once it shows.

#include <QApplication>
#include <QTimer>

#include <functional>

namespace zorva::test {

template <typename Dialog>
void WhenModal(std::function<void(Dialog&)> step) {
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        poll->stop();
        poll->deleteLater();
        step(*dialog);
    });
    poll->start();
}

}  // namespace zorva::test
