#include "CoverScale.h"

#include <algorithm>

namespace CoverScale {

double factor(QSize picture, QSize area) {
    auto ratio = [](int wanted, int have) {
        // An empty picture side cannot be scaled to anything; the picture is left as it is.
        const double value = have > 0 ? double(wanted) / have : 0.0;
        return value == 0.0 ? 1.0 : value;
    };
    return std::max(ratio(area.width(), picture.width()), ratio(area.height(), picture.height()));
}

QSizeF coveringSize(QSize picture, QSize area) {
    const double r = factor(picture, area);
    return {picture.width() * r, picture.height() * r};
}

} // namespace CoverScale
