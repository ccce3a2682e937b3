#include "SearchRelease.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString releaseExtension = QStringLiteral(".sqlite");

// The visible release files of the folder; hidden ones are the program's partial files.
QFileInfoList releaseFiles(const QString& folder) {
    QFileInfoList releases;
    for (const QFileInfo& item : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (item.fileName().endsWith(releaseExtension, Qt::CaseInsensitive) &&
            item.fileName().size() > releaseExtension.size())
            releases.append(item);
    return releases;
}

QString releaseName(const QFileInfo& file) {
    return file.fileName().chopped(releaseExtension.size());
}

} // namespace

QString SearchRelease::fileNamed(const QString& versionsFolder, const QString& name) {
    if (name.isEmpty())
        return {};
    QString anyCase;
    for (const QFileInfo& file : releaseFiles(versionsFolder)) {
        if (releaseName(file) == name)
            return file.absoluteFilePath();
        if (anyCase.isEmpty() && releaseName(file).compare(name, Qt::CaseInsensitive) == 0)
            anyCase = file.absoluteFilePath();
    }
    return anyCase;
}

QString SearchRelease::newest(const QString& versionsFolder) {
    QFileInfo newest;
    // In name order, so that of two changed at the same moment the first name wins.
    for (const QFileInfo& file : releaseFiles(versionsFolder))
        if (!newest.exists() || file.lastModified() > newest.lastModified())
            newest = file;
    return newest.exists() ? newest.absoluteFilePath() : QString();
}
