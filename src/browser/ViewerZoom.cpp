/*
 * Clamps, steps and persists the shared zoom factor; stepping walks a fixed ladder of levels, and
 * load and save both pass through clamped, so what is read or written lies within the bounds.
 */
#include "ViewerZoom.h"

#include "TesselSettings.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>

namespace ViewerZoom {

namespace {

constexpr std::array Levels{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// Factors this close count as the same level (a stored "0.67" against 0.67 after rounding).
constexpr double Tolerance = 0.001;

} // namespace

double clamped(double factor) {
    if (!std::isfinite(factor))
        return Default;
    return std::clamp(factor, Minimum, Maximum);
}

double stepped(double factor, int steps) {
    double level = clamped(factor);
    for (; steps > 0; --steps) {
        // A factor between levels moves to the first level above it: 1.05 steps up to 1.1, and
        // stepping stops at 3.0, where no higher level exists.
        const auto next = std::find_if(Levels.begin(), Levels.end(),
                                       [level](double l) { return l > level + Tolerance; });
        if (next == Levels.end())
            break;
        level = *next;
    }
    for (; steps < 0; ++steps) {
        // Downwards mirrors this from the top of the ladder: 0.7 steps down to 0.67.
        const auto previous = std::find_if(Levels.rbegin(), Levels.rend(),
                                           [level](double l) { return l < level - Tolerance; });
        if (previous == Levels.rend())
            break;
        level = *previous;
    }
    return level;
}

double load(TesselSettings& settings) {
    bool isNumber = false;
    const double stored =
        settings.Lookup(QString::fromLatin1(SettingKey), QString()).toString().toDouble(&isNumber);
    return isNumber ? clamped(stored) : Default;
}

void save(TesselSettings& settings, double factor) {
    settings.setValue(QString::fromLatin1(SettingKey), QString::number(clamped(factor)));
}

} // namespace ViewerZoom
