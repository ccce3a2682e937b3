#pragma once

#include <QSizeF>

#include <functional>

// How a badge sizes its caption: the font grows in small steps until the text no longer fits
// inside the margins, so the caption follows the control's size and the display's density.
namespace BadgeTextFit {

struct Margins {
    double horizontal = 0;
    double vertical = 0;
};

// The margins of a badge of `size` points. The vertical one is 6 points per unit of the
// backing scale factor plus twice the text padding; a pill keeps a third of its shorter side
// as the horizontal margin so the text clears its round ends, other badges use the vertical one.
Margins margins(QSizeF size, double scaleFactor, qint64 textPadding, bool isPill);

// The first font size, from 1.0 upwards in steps of 0.2, at which `measure` (the caption's
// width and line height at a size) no longer fits inside `size` less the margins; 1000 at most.
double fitFontSize(QSizeF size, Margins margins, const std::function<QSizeF(double)>& measure);

} // namespace BadgeTextFit
