#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

// The picture of an icon button: a rounded rectangle of `fill` with the icon cut out of it, so
// whatever lies behind the button shows through the glyph and outside the corners.
namespace IconButtonPicture {

// `size` is in points and `scaleFactor` the display's pixels per point; the result has that
// pixel density. `borderRadius` is the width of the corner arcs (twice the corner radius).
// `icon` is a white glyph on transparent, `scaleFactor` times larger than the square it is
// drawn into: the button less `padding`, centred. A null icon leaves a plain rounded rectangle.
QImage compose(QSizeF size, double scaleFactor, const QColor& fill, qint64 borderRadius,
               const QImage& icon, qint64 padding);

} // namespace IconButtonPicture
