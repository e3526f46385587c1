#pragma once
// An isosceles triangle filling the box from (left, top) to (right,
// bottom), its tip in the middle of the right edge (`pointsRight`) or of the
// left one: the play, previous and next
// glyphs of the player's icons and of the committed pictures. Header-only,
// so scripts/pictures can draw with it without linking the library.

#include <QPainterPath>

namespace zorva {

inline QPainterPath TrianglePath(qreal left, qreal top, qreal right, qreal bottom,
                                 bool pointsRight) {
    QPainterPath path;
    const qreal middle = (top + bottom) / 2;
    if (pointsRight) {
        path.moveTo(left, top);
        path.lineTo(right, middle);
        path.lineTo(left, bottom);
    } else {
        path.moveTo(right, top);
        path.lineTo(left, middle);
        path.lineTo(right, bottom);
    }
    path.closeSubpath();
    return path;
}

}  // namespace zorva
