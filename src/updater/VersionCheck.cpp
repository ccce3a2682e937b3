#include "VersionCheck.h"

#include "Errors.h"
#include "HttpGet.h"
#include "VersionFeed.h"

VersionCheck::VersionCheck(QString appName, QString serverAddress, RunningVersion running,
                           std::chrono::milliseconds wait)
    : mAppName(std::move(appName)), mServerAddress(std::move(serverAddress)), mRunning(running),
      mWait(wait) {}

QUrl VersionCheck::feedAddress() const {
    const QLatin1StringView path = mRunning.isBeta() ? QLatin1StringView("/beta/applications.xml")
                                                     : QLatin1StringView("/applications.xml");
    return QUrl(mServerAddress + path);
}

QList<CheckAnswer> VersionCheck::answers() const {
    HttpResponse response;
    try {
        // Whatever the status, the body is read as a feed: an error page is no feed and
        // offers nothing.
        response = blockingGet(feedAddress(), mWait);
    } catch (const NetworkError&) {
        return {UpToDate{}};
    }
    const std::optional<QList<FeedEntry>> entries =
        matchingFeedEntries(response.body, mAppName, FeedPlatform::current());
    if (!entries)
        return {UpToDate{}};
    QList<CheckAnswer> answers;
    for (const FeedEntry& entry : *entries) {
        // Only the build number decides; the other numbers only make up the text.
        // An entry with no installer for this platform has nothing to offer.
        if (entry.buildVersion <= mRunning.buildNumber || entry.downloadAddress.isEmpty()) {
            answers.append(UpToDate{});
            continue;
        }
        answers.append(UpdateOffer{versionText(entry.majorVersion, entry.minorVersion,
                                               entry.bugVersion, entry.buildVersion),
                                   entry.changes, entry.downloadAddress, entry.downloadSha256});
    }
    return answers;
}
