#pragma once

#include "ReleaseShelf.h"

#include <QStringList>

#include <memory>
#include <thread>
#include <vector>

// Reads release trees onto the shelf on a thread of its own, one file after the other, so that
// a search over every release finds them read instead of reading them first: a window starts
// it as the reader types a query for every release, and the search finishes it. The trees it
// read live as long as it does. A file that cannot be read is passed over: the search meets it
// again and says why.
class ReleasesAhead {
public:
    ReleasesAhead(ReleaseShelf& shelf, QStringList files);
    // Stops after the file being read, and waits for it.
    ~ReleasesAhead();
    ReleasesAhead(const ReleasesAhead&) = delete;
    ReleasesAhead& operator=(const ReleasesAhead&) = delete;

    // Reads no further file, waits for the one being read, and gives the trees read.
    std::vector<std::shared_ptr<const ShelvedRelease>> finish();
    // Waits until every file has been read: for a caller that must know, such as a test.
    void waitUntilRead();

private:
    std::vector<std::shared_ptr<const ShelvedRelease>> mRead;
    // Last: stopped and joined before the trees go.
    std::jthread mThread;
};
