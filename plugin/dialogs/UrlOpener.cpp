/*
 * Passes a web address to the desktop's handler and reports whether opening succeeded.
 */
#include "plugin/dialogs/UrlOpener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace zorva {

bool DesktopUrlOpener::Open(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

}  // namespace zorva
