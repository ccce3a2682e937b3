#pragma once

#include <QColor>

// Colour helpers shared by every owner-drawn surface of the kit: lighter and darker shades for
// hover and pressed states, a perceived-brightness test to pick text that stays readable, and
// the desktop's reduce-motion setting, which decides whether a surface may animate.
namespace TesselColors {

// Raises the HSV value (0 to 1) by percent / 100, keeping hue, saturation and alpha. A value
// pushed past either end stays at that end.
QColor Lighten(const QColor& color, double percent);
// Lowers the HSV value by percent / 100, otherwise like Lighten.
QColor Darken(const QColor& color, double percent);

// Perceived brightness from 0 (black) to 255 (white), weighted for the eye's sensitivity to
// red, green and blue.
double GetBrightness(const QColor& color);
// Whether light text reads better than dark text on this colour.
bool IsDark(const QColor& color);

// A colour written 0xRRGGBB with the kit's alpha byte, which counts transparency: 0 is opaque
// and 255 fully transparent (the reverse of QColor's alpha).
QColor fromHex(quint32 rrggbb, int transparency = 0);

namespace MacOS {

// The desktop's reduce-motion accessibility setting. On macOS it is asked of NSWorkspace and a
// RuntimeError is raised when the runtime's class lookup cannot be found; elsewhere the answer
// comes from the System seam (which honours LOREBOOK_REDUCE_MOTION).
bool IsReducedMotion();

} // namespace MacOS

} // namespace TesselColors
