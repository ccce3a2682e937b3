/*
 * Keeps, in selection order, each release that names an archive address and whose file the
 * callback reports missing.
 */
#include "DownloadQueue.h"

std::vector<ReleaseRecord>
releasesToFetch(const std::vector<ReleaseRecord>& selection,
                const std::function<bool(const QString& filename)>& isOnDisk) {
    std::vector<ReleaseRecord> queue;
    for (const ReleaseRecord& release : selection)
        if (!release.url.isEmpty() && !isOnDisk(release.filename))
            queue.push_back(release);
    return queue;
}
