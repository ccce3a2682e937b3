#include "SearchRelease.h"

#include "LocalReleases.h"
#include "TesselSettings.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// A release's full name: its file name without the extension, so that "v1.2.sqlite" and
// "v1.3.sqlite" stay apart (a window's title stops at the first dot).
QString fullName(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    return name.left(name.lastIndexOf(QLatin1Char('.')));
}

} // namespace

QString SearchRelease::fileNamed(const QString& versionsFolder, const QString& name) {
    if (name.isEmpty())
        return {};
    QString anyCase;
    for (const QString& file : LocalReleases::releaseFiles(versionsFolder)) {
        if (fullName(file) == name)
            return file;
        if (anyCase.isEmpty() && fullName(file).compare(name, Qt::CaseInsensitive) == 0)
            anyCase = file;
    }
    return anyCase;
}

QString SearchRelease::newest(const QString& versionsFolder) {
    QString newest;
    QDateTime newestTime;
    // In name order, so that of two changed at the same moment the first name wins.
    for (const QString& file : LocalReleases::releaseFiles(versionsFolder)) {
        const QDateTime changed = QFileInfo(file).lastModified();
        if (newest.isEmpty() || changed > newestTime) {
            newest = file;
            newestTime = changed;
        }
    }
    return newest;
}

void SearchRelease::rememberUsed(TesselSettings& settings, const QString& file) {
    const QString absolute = QFileInfo(file).absoluteFilePath();
    if (!file.isEmpty() &&
        settings.Lookup(QString::fromLatin1(LastUsedKey), QString()).toString() != absolute)
        settings.setValue(QString::fromLatin1(LastUsedKey), absolute);
}

QString SearchRelease::lastUsed(TesselSettings& settings) {
    const QString file = settings.Lookup(QString::fromLatin1(LastUsedKey), QString()).toString();
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QString();
}
