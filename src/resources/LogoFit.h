#pragma once

#include <QRectF>
#include <QSizeF>

// Where a logo is drawn on its canvas: scaled uniformly to fit the canvas less a 20-point margin
// on every side, and centred. A canvas with no room inside its margins draws the logo at its own
// size; an empty logo takes no room.
QRectF fittedLogoRect(const QSizeF& canvas, const QSizeF& logo);
