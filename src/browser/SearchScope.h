#pragma once

#include <QString>

class TesselSettings;

// What the docked search field searches: the release of its window, or every release on this
// computer. One choice for every window, kept in the settings store.
namespace SearchScope {

enum class Scope { ThisRelease, AllReleases };

inline constexpr char SettingKey[] = "windowMain.searchScope";

// The stored choice; this release when none is stored or the text is another.
Scope load(TesselSettings& settings);
void save(TesselSettings& settings, Scope scope);

} // namespace SearchScope
