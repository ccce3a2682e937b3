#pragma once

class TesselSettings;

// The page zoom shared by every browser window: a factor between 50 % and 300 %, moved in the
// steps browsers use, and kept in the settings store so the next window and the next run read
// it again.
namespace ViewerZoom {

inline constexpr double Minimum = 0.5;
inline constexpr double Maximum = 3.0;
inline constexpr double Default = 1.0;
inline constexpr char SettingKey[] = "viewer.zoom";

// The factor within the bounds; a value that is not a finite number is the default.
double clamped(double factor);
// The factor `steps` steps up (positive) or down (negative) the ladder of zoom levels, within
// the bounds. A factor between two levels moves to the next level in that direction.
double stepped(double factor, int steps);

// The stored factor, clamped; the default when none is stored or the text is no number.
double load(TesselSettings& settings);
void save(TesselSettings& settings, double factor);

} // namespace ViewerZoom
