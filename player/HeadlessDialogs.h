#pragma once
// For a run that no one can see: every modal dialog is cancelled as soon as
// it is shown (and named on standard error), so no plug-in's dialog can
// block the player. User-interface thread only.

#include <QObject>

namespace zorva {

class ModalDialogCanceller : public QObject {
    Q_OBJECT

public:
    // Installs itself as an application-wide event filter.
    explicit ModalDialogCanceller(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zorva
