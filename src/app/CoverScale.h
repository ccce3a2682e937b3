#pragma once

#include <QSize>
#include <QSizeF>

// A picture scaled to cover an area keeps its proportions and fills both dimensions; what
// overflows is cut off at the right or bottom. The factor is the larger of the two ratios of
// area to picture, and a ratio of 0 (an empty area or picture side) counts as 1.
namespace CoverScale {

double factor(QSize picture, QSize area);
// The picture's size once scaled to cover the area, drawn from the area's top-left corner.
QSizeF coveringSize(QSize picture, QSize area);

} // namespace CoverScale
