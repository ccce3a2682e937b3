#pragma once

#include <QString>

class TesselSettings;

// Which local release a search from the editor is shown in. Releases are chosen from what the
// versions folder holds (LocalReleases), by name, so a name from outside can never reach any
// other file.
namespace SearchRelease {

// The release file in `versionsFolder` whose name without ".sqlite" is `name`, in this letter
// case or, when there is none, in any; empty when no local release has that name.
QString fileNamed(const QString& versionsFolder, const QString& name);

// The newest local release, the one downloaded or changed last; empty when there is none.
QString newest(const QString& versionsFolder);

// Notes the release file the reader is in, for a search that finds no window open.
void rememberUsed(TesselSettings& settings, const QString& file);
// The release used last, while its file is still there; empty otherwise.
QString lastUsed(TesselSettings& settings);

inline constexpr char LastUsedKey[] = "search.lastRelease";

} // namespace SearchRelease
