#pragma once

#include <QMetaType>
#include <QString>

// One release as a row of the catalogue window shows it: where it comes from, whether it is
// on this computer, and which file it is. The row keeps it as its tag.
struct ReleaseRecord {
    QString name;
    // Empty for a release found only on disk.
    QString number;
    // Shown as it stands after "On ".
    QString date;
    // "Location is Local" or "Location is Remote".
    QString location;
    // The database's file name in the versions folder; releases are told apart by it.
    QString filename;
    // The archive's address; empty for a release found only on disk.
    QString url;
    // The row the release had when it was queued for download, else -1.
    qint64 rowIndex = -1;

    static QString locationText(bool local) {
        return local ? QStringLiteral("Location is Local") : QStringLiteral("Location is Remote");
    }
    bool isLocal() const { return location == locationText(true); }

    friend bool operator==(const ReleaseRecord&, const ReleaseRecord&) = default;
};

Q_DECLARE_METATYPE(ReleaseRecord)
