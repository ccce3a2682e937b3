#pragma once

#include <QColor>

// The maker's blue: the catalogue window's background, the update window's column, and the
// browser's logo, header buttons and selected rows. One value, so the windows cannot drift apart.
namespace BrandColours {

inline constexpr QRgb blue = 0x2596BE;

} // namespace BrandColours
