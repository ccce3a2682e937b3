#pragma once

#include <QColor>

// A colour with one value for the light and one for the dark desktop appearance. Controls keep
// the pair and resolve it each time they draw, so a change of appearance shows at the next paint.
struct TesselColorPair {
    QColor light;
    QColor dark;

    TesselColorPair() = default;
    // One colour for both appearances; implicit so a plain colour can stand where a pair is asked.
    TesselColorPair(const QColor& both) : light(both), dark(both) {}
    TesselColorPair(const QColor& lightColor, const QColor& darkColor)
        : light(lightColor), dark(darkColor) {}

    // The colour for the appearance the desktop has now.
    QColor resolved() const;
    QColor resolved(bool darkAppearance) const { return darkAppearance ? dark : light; }

    bool operator==(const TesselColorPair&) const = default;
};
