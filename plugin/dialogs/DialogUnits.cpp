/*
 * Converts dialog units to pixels, using the application's default font as the base font.
 */
#include "plugin/dialogs/DialogUnits.h"

#include <QApplication>
#include <QFontMetrics>

namespace zorva {

QFont DialogFont() {
    return QApplication::font();
}

QSize DialogUnitsToPixels(int width, int height) {
    const QFontMetrics metrics(DialogFont());
    // This is the integer average width of 52 letters plus one; an advance of 364 pixels gives 8.
    const int charWidth =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52 + 1;
    const int charHeight = metrics.height();
    return QSize(width * charWidth / 4, height * charHeight / 8);
}

}  // namespace zorva
