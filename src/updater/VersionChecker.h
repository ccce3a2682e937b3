#pragma once

#include "RunningVersion.h"
#include "VersionCheck.h"

#include <QImage>
#include <QString>

#include <chrono>

class System;

// Asks the maker's update server whether a newer build exists (see VersionCheck) and, when it
// does, offers it in the update window. Made for one check and dropped afterwards.
class VersionChecker {
public:
    // `serverAddress` is the updater folder on the server, without a trailing "/". `wait` is
    // how long the feed may take to arrive.
    VersionChecker(QString appName, QString serverAddress, QImage logo, RunningVersion running,
                   System& system, std::chrono::milliseconds wait = VersionCheck::feedWait);

    // The folder installers are downloaded into (the usual private one when empty), and
    // whether an installer keeps the address's own file name where that is a safe one.
    void setDownloadLocation(const QString& folder) { mDownloadLocation = folder; }
    void setUseActualFilename(bool useActualFilename) { mUseActualFilename = useActualFilename; }

    // One check, on the calling thread. Quiet (`silent`) it shows nothing unless there is an
    // update; otherwise it also says when the program is up to date or the check failed. Each
    // offer is shown modally, and the check goes on once its window has closed.
    void CheckForNewVersion(bool silent);

    static constexpr std::chrono::milliseconds feedWait = VersionCheck::feedWait;

private:
    // Shows the offer; false once the installer is open and the program on its way out.
    bool offer(const UpdateOffer& offer);
    void showUpToDate(bool silent) const;

    QString mAppName;
    QImage mLogo;
    RunningVersion mRunning;
    VersionCheck mCheck;
    System& mSystem;
    QString mDownloadLocation;
    bool mUseActualFilename = false;
};
