#include "LogoFit.h"

#include <algorithm>

QRectF fittedLogoRect(const QSizeF& canvas, const QSizeF& logo) {
    if (logo.width() <= 0 || logo.height() <= 0)
        return {};
    constexpr double margin = 20;
    double scale = std::min((canvas.width() - 2 * margin) / logo.width(),
                            (canvas.height() - 2 * margin) / logo.height());
    // A canvas no larger than its margins leaves no room to scale into.
    if (scale <= 0)
        scale = 1;
    const QSizeF size = logo * scale;
    return {QPointF((canvas.width() - size.width()) / 2, (canvas.height() - size.height()) / 2),
            size};
}
