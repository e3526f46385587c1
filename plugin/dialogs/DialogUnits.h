#pragma once
// The dialogs are laid out in dialog units of an 8-point "MS Sans Serif"
// face; this converts them for Qt. User-interface thread only.

#include <QFont>
#include <QSize>

namespace zorva {

QFont DialogFont();
// Horizontal units are a quarter, vertical an eighth of the font's average
// character cell.
QSize DialogUnitsToPixels(int width, int height);

}  // namespace zorva
