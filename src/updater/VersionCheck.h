#pragma once

#include "RunningVersion.h"
#include "UpdateOffer.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <variant>

// The answer for one entry of the feed when it offers nothing newer, and for a feed that could
// not be read at all: the program is up to date as far as the check can tell.
struct UpToDate {};
using CheckAnswer = std::variant<UpToDate, UpdateOffer>;

// One look at the maker's version feed: which builds it offers this program. No window; the
// version checker shows what it finds.
class VersionCheck {
public:
    // How long the feed may take to arrive: long enough for a slow server, short enough that a
    // dead network does not hold up the start of the program noticeably.
    static constexpr std::chrono::milliseconds feedWait{3000};

    // `serverAddress` is the updater folder on the server, without a trailing "/".
    VersionCheck(QString appName, QString serverAddress, RunningVersion running,
                 std::chrono::milliseconds wait = feedWait);

    // The feed beta builds read, or the one every other build reads.
    QUrl feedAddress() const;

    // Fetches the feed, waiting for it on the calling thread while the windows keep painting,
    // and answers once for each entry that names this application, in the feed's order: an
    // offer when the entry has a newer build with an installer for this platform, up to date
    // otherwise. A feed that did not arrive or is no feed gives one "up to date"; a feed with no
    // entry for this application gives no answer at all.
    QList<CheckAnswer> answers() const;

private:
    QString mAppName;
    QString mServerAddress;
    RunningVersion mRunning;
    std::chrono::milliseconds mWait;
};
