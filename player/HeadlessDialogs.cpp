/*
 * Watches Show events for every object in the application. When a dialog is modal, either by its
 * flag or by its window modality, it writes the dialog's title to standard error and then rejects
 * it.
 */
#include "player/HeadlessDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <cstdio>

namespace zorva {

ModalDialogCanceller::ModalDialogCanceller(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool ModalDialogCanceller::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && (dialog->isModal() || dialog->windowModality() != Qt::NonModal)) {
            const std::string line = "Dialog \"" + dialog->windowTitle().toStdString() +
                                     "\" abgebrochen (keine Anzeige)\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
            // Queued, so the dialog's own loop is running when it arrives.
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
    }
    // The event is always passed on, so the dialog still shows before its queued reject arrives.
    return QObject::eventFilter(watched, event);
}

}  // namespace zorva
