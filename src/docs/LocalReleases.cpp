/*
 * Finds the releases of one application on this computer: it builds the path of the application's
 * "versions" folder and lists the release databases in it in name order. It also gives each file's
 * short name, which is the file name up to the first dot.
 */
#include "LocalReleases.h"

#include "DataPaths.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace LocalReleases {

QString versionsFolder(const QString& applicationFolder) {
    return applicationFolder + QStringLiteral("/versions");
}

QString versionsFolderFor(const QString& applicationIdentifier) {
    return versionsFolder(DataPaths::userDataFolder() + QLatin1Char('/') + applicationIdentifier);
}

bool hasReleaseExtension(const QString& name) {
    return name.endsWith(QStringLiteral(".sqlite"), Qt::CaseInsensitive);
}

bool isReleaseName(const QString& name) {
    return !name.startsWith(QLatin1Char('.')) && !name.startsWith(QLatin1Char('_')) &&
           hasReleaseExtension(name);
}

QStringList releaseFiles(const QString& folder) {
    // An empty path would make QDir read the current working folder, so it has no releases
    // instead.
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    // Hidden and system entries are listed too, so that only isReleaseName decides which names
    // count.
    QFileInfoList items = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    std::sort(items.begin(), items.end(), [](const QFileInfo& a, const QFileInfo& b) {
        // Letter case is ignored first, and an exact comparison breaks ties, so "A.sqlite" and
        // "a.sqlite" still come in a fixed order.
        const int folded = a.fileName().compare(b.fileName(), Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.fileName() < b.fileName();
    });
    QStringList files;
    // Only a plain file (or a link to one) is a release: a pipe or a device of that name would
    // block or feed whoever opened it.
    for (const QFileInfo& item : items)
        if (isReleaseName(item.fileName()) && item.isFile())
            files.append(item.absoluteFilePath());
    return files;
}

QString releaseName(const QString& file) {
    // For example, "5.2.sqlite" gives "5".
    return QFileInfo(file).fileName().section(QLatin1Char('.'), 0, 0);
}

} // namespace LocalReleases
