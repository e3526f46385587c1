#pragma once
// The dialogs' spacing in dialog units, converted for Qt. The units follow
// the desktop's own font rather than the original 8-point "MS Sans Serif",
// which Linux desktops lack and which would be too small beside their text.
// User-interface thread only.

#include <QFont>
#include <QSize>

namespace zorva {

QFont DialogFont();
// Horizontal units are a quarter, vertical an eighth of the font's average
// character cell.
QSize DialogUnitsToPixels(int width, int height);

}  // namespace zorva
