#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// Reading the maker's version feed: an XML document whose root holds one element per
// application, each marked by its "AppName" attribute and holding elements such as
// <CurrentBuildVersion>16</CurrentBuildVersion>. Pure: no network, no window.

// The feed elements that carry this platform's installer address and its checksum.
struct FeedPlatform {
    QLatin1StringView downloadElement;
    QLatin1StringView checksumElement;

    // "OSXDownload"/"OSXSHA256" on macOS, "LinuxDownload"/"LinuxSHA256" elsewhere.
    static FeedPlatform current();
};

// What the feed says about the application once one of its entries has been read.
struct FeedEntry {
    qint64 majorVersion = 0;
    qint64 minorVersion = 0;
    qint64 bugVersion = 0;
    qint64 buildVersion = 0;
    QString changes;
    // The installer for this platform, and its hex SHA-256 when the feed gives one.
    QString downloadAddress;
    QString downloadSha256;
};

// The state after each entry whose "AppName" matches `appName` (letter case ignored), in
// document order. Values carry over from one matching entry to the next, so an entry that
// leaves an element out keeps the value an earlier entry gave it. Empty when no entry matches;
// nullopt when the text is not well-formed XML, or holds far more markup than any feed.
std::optional<QList<FeedEntry>> matchingFeedEntries(QByteArrayView feed, const QString& appName,
                                                    const FeedPlatform& platform);

// The leading number of a text as a whole number: leading blanks skipped, the sign kept, the
// fraction dropped ("16.9" is 16, "-3.7" is -3), an exponent applied ("1e3" is 1000), 0 when
// the text does not start with a number, clamped to the 64-bit range.
qint64 leadingInteger(QStringView text);

// "1.2.3 (BUILD 16)".
QString versionText(qint64 major, qint64 minor, qint64 bug, qint64 build);
