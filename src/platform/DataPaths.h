#pragma once

#include <QString>

// Where the program keeps its files.
namespace DataPaths {

// The per-user application-data folder (~/.local/share, or $XDG_DATA_HOME when set).
QString userDataFolder();

// The system's folder for temporary files ($TMPDIR, else /tmp).
QString temporaryFolder();

} // namespace DataPaths
