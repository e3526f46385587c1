#pragma once
// The about box (dialog 2002): bitmap 2001, the version group box and the
// donation button. User-interface thread only.

#include <QDialog>

#include "plugin/dialogs/UrlOpener.h"

namespace zorva {

class CServerAboutDialog final : public QDialog {
public:
    explicit CServerAboutDialog(UrlOpener& urlOpener, QWidget* parent = nullptr);

private:
    UrlOpener& urlOpener_;
};

}  // namespace zorva
