/*
 * Opens each listed file on the shelf in a background thread and keeps what it opens. finish stops
 * the loop between files, joins the thread and hands back what was read.
 */
#include "ReleasesAhead.h"

#include <exception>

ReleasesAhead::ReleasesAhead(ReleaseShelf& shelf, QStringList files) {
    mThread = std::jthread([this, &shelf, files = std::move(files)](std::stop_token stop) {
        for (const QString& file : files) {
            if (stop.stop_requested())
                return;
            try {
                mRead.push_back(shelf.open(file));
            } catch (const std::exception&) {
                // Unreadable, or not enough memory: the search reports it.
            }
        }
    });
}

ReleasesAhead::~ReleasesAhead() = default;

std::vector<std::shared_ptr<const ShelvedRelease>> ReleasesAhead::finish() {
    mThread.request_stop();
    waitUntilRead();
    // This is read only after the join, so the thread no longer touches mRead.
    return mRead;
}

void ReleasesAhead::waitUntilRead() {
    if (mThread.joinable())
        mThread.join();
}
