#pragma once

#include <QtGlobal>

class QFont;
class QPaintDevice;

// Sizes in this program's layouts, font sizes included, are points of a 72-per-inch layout:
// logical pixels on every screen Qt drives. A font of "18 points" therefore gets 18 pixels,
// never Qt's typographic point size (18 typographic points are 24 pixels at 96 dots per inch,
// and its text would no longer fit the control laid out for it).
namespace FontPoints {

// Sets the font to `points` layout points. A fractional size (a badge fits its caption in
// steps of 0.2) is written as the typographic size that gives as many pixels on `device`;
// without a device it is rounded to whole pixels.
void apply(QFont& font, qreal points, const QPaintDevice* device = nullptr);

} // namespace FontPoints
