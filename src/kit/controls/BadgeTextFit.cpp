/*
 * Derives a badge's caption margins from its size, scale factor and padding, and finds the
 * caption's font size by stepping up a trial size until the measured text stops fitting.
 */
#include "BadgeTextFit.h"

#include <algorithm>

namespace BadgeTextFit {

namespace {

constexpr double firstSize = 1.0;
constexpr double sizeStep = 0.2;
constexpr double largestSize = 1000.0;

} // namespace

Margins margins(QSizeF size, double scaleFactor, qint64 textPadding, bool isPill) {
    Margins result;
    result.vertical = 6.0 * scaleFactor + 2.0 * double(textPadding);
    result.horizontal = isPill ? std::min(size.width(), size.height()) / 3.0 : result.vertical;
    return result;
}

double fitFontSize(QSizeF size, Margins margins, const std::function<QSizeF(double)>& measure) {
    double fontSize = firstSize;
    QSizeF text = measure(fontSize);
    // The comparisons are strict, so text exactly as wide as the room left already counts as not
    // fitting; about 5000 measurements are needed to reach the 1000 cap.
    while (size.width() - margins.horizontal > text.width() &&
           size.height() - margins.vertical > text.height() && fontSize < largestSize) {
        fontSize += sizeStep;
        text = measure(fontSize);
    }
    return fontSize;
}

} // namespace BadgeTextFit
