/*
 * Sets a font's size from layout points: as pixels when the size is whole, as a DPI-scaled point
 * size when it is fractional.
 */
#include "FontPoints.h"

#include <QFont>
#include <QPaintDevice>

#include <cmath>

void FontPoints::apply(QFont& font, qreal points, const QPaintDevice* device) {
    const qreal whole = std::round(points);
    if (device && std::abs(points - whole) > 1e-9) {
        // At 96 dpi, 10.2 points becomes 7.65 typographic points, which Qt draws as 10.2 pixels.
        font.setPointSizeF(points * 72.0 / device->logicalDpiY());
        return;
    }
    font.setPixelSize(std::max(1, int(whole)));
}
