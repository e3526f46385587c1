/*
 * Turns dialog-unit rectangles into pixels and resource numbers into paths inside the compiled-in
 * resource file, and wraps that file's registration.
 */
#include "client/ui/ClientUiConstants.h"

#include <QDir>

// The resource initialiser must be named outside any namespace.
static void InitClientResourceFile() {
    // Q_INIT_RESOURCE declares and calls a function named after the resource file "client", which
    // is why it sits at global scope.
    Q_INIT_RESOURCE(client);
}

namespace zorva {

QRect DialogRect(int x, int y, int width, int height) {
    return QRect(DialogUnitsToPixelsX(x), DialogUnitsToPixelsY(y), DialogUnitsToPixelsX(width),
                 DialogUnitsToPixelsY(height));
}

QString IconResource(int id, int size) {
    if (size > 0) {
        // IconResource(128, 16) gives ":/client/icon128-16.png"; a size of 0 or less gives the
        // plain ":/client/icon128.png".
        return QStringLiteral(":/client/icon%1-%2.png").arg(id).arg(size);
    }
    return QStringLiteral(":/client/icon%1.png").arg(id);
}

QString BitmapResource(int id) {
    return QStringLiteral(":/client/bitmap%1.png").arg(id);
}

void InitClientResources() {
    InitClientResourceFile();
}

}  // namespace zorva
