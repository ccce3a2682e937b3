#pragma once

#include <QString>

// Where the program keeps its files.
namespace DataPaths {

// The per-user application-data folder (~/.local/share, or $XDG_DATA_HOME when set).
QString userDataFolder();

// The system's folder for temporary files ($TMPDIR, else /tmp).
QString temporaryFolder();

// The user's own folder for files that may be thrown away (~/.cache, or $XDG_CACHE_HOME when
// set): unlike the temporary folder, no other user can create names in it.
QString userCacheFolder();

} // namespace DataPaths
