#include "VersionChecker.h"

#include "Errors.h"
#include "HttpGet.h"
#include "System.h"
#include "UpdaterWindow.h"
#include "VersionFeed.h"

#include <QCoreApplication>

VersionChecker::VersionChecker(QString appName, QString serverAddress, QImage logo,
                               RunningVersion running)
    : mAppName(std::move(appName)), mServerAddress(std::move(serverAddress)),
      mLogo(std::move(logo)), mRunning(running) {}

QUrl VersionChecker::feedAddress() const {
    const QLatin1StringView path = mRunning.isBeta() ? QLatin1StringView("/beta/applications.xml")
                                                     : QLatin1StringView("/applications.xml");
    return QUrl(mServerAddress + path);
}

void VersionChecker::CheckForNewVersion(bool silent) {
    HttpResponse response;
    try {
        // Whatever the status, the body is read as a feed: an error page is no feed and
        // offers nothing.
        response = blockingGet(feedAddress(), feedWait);
    } catch (const NetworkError&) {
        showUpToDate(silent);
        return;
    }
    const std::optional<QList<FeedEntry>> entries =
        matchingFeedEntries(response.body, mAppName, FeedPlatform::current());
    if (!entries) {
        showUpToDate(silent);
        return;
    }
    for (const FeedEntry& entry : *entries) {
        // Only the build number decides; the other numbers only make up the text.
        // An entry with no installer for this platform has nothing to offer.
        if (entry.buildVersion <= mRunning.buildNumber || entry.downloadAddress.isEmpty()) {
            showUpToDate(silent);
            continue;
        }
        UpdaterWindow window(versionText(entry.majorVersion, entry.minorVersion, entry.bugVersion,
                                         entry.buildVersion),
                             entry.changes, entry.downloadAddress, mAppName, mLogo,
                             mDownloadLocation, mUseActualFilename, mRunning, entry.downloadSha256);
        System::instance().showModalWindow(window);
        // The installer is open and the program on its way out: offer nothing more.
        if (System::instance().quitRequested())
            return;
    }
}

void VersionChecker::showUpToDate(bool silent) const {
    if (silent)
        return;
    System::instance().showMessage(
        nullptr, mAppName,
        QCoreApplication::translate("VersionChecker", "You have the most recent version of %1.")
            .arg(mAppName));
}
