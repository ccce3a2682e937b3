#pragma once

#include "RunningVersion.h"

#include <QImage>
#include <QString>
#include <QUrl>

#include <chrono>

// Asks the maker's update server whether a newer build exists and, when it does, offers it in
// the update window. Made for one check and dropped afterwards.
class VersionChecker {
public:
    // `serverAddress` is the updater folder on the server, without a trailing "/".
    VersionChecker(QString appName, QString serverAddress, QImage logo, RunningVersion running);

    QString DownloadLocation() const { return mDownloadLocation; }
    void setDownloadLocation(const QString& folder) { mDownloadLocation = folder; }
    bool UseActualFilename() const { return mUseActualFilename; }
    void setUseActualFilename(bool useActualFilename) { mUseActualFilename = useActualFilename; }

    // One check, on the calling thread. Quiet (`silent`) it shows nothing unless there is an
    // update; otherwise it also says when the program is up to date or the check failed. The
    // window, when offered, is shown modally and the check goes on once it has closed.
    void CheckForNewVersion(bool silent);

    // How long the feed may take to arrive: long enough for a slow server, short enough that a
    // dead network does not hold up the start of the program noticeably.
    static constexpr std::chrono::milliseconds feedWait{3000};

private:
    // The feed beta builds read, or the one every other build reads.
    QUrl feedAddress() const;
    void showUpToDate(bool silent) const;

    QString mAppName;
    QString mServerAddress;
    QImage mLogo;
    RunningVersion mRunning;
    QString mDownloadLocation;
    bool mUseActualFilename = false;
};
