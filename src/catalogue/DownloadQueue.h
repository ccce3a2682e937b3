#pragma once

#include "ReleaseRecord.h"

#include <functional>
#include <vector>

// The releases of a selection that a download run fetches, in the selection's order: those
// whose file is not on disk and that name an archive to fetch it from. A release already on
// disk is opened as it is and never fetched again, and a release with neither file nor archive
// has nothing to fetch; neither may hold up the releases behind it.
std::vector<ReleaseRecord>
releasesToFetch(const std::vector<ReleaseRecord>& selection,
                const std::function<bool(const QString& filename)>& isOnDisk);
