/*
 * Resolves paths in the "versions" folder under an application data folder, lists what it holds
 * and clears files out of it. Every path starts from path(), which creates the folder on each
 * call, so even a folder deleted meanwhile is there again before anything is built on it. The
 * sweep for leftovers relies on the hidden names the download layer and ReleaseUnpacker write
 * under, and on the same "-wal", "-shm" and "-journal" suffixes the unpacker removes. The download
 * folder is made and checked through PrivateFolder under the user given at construction.
 */
#include "VersionsFolder.h"

#include "DataPaths.h"
#include "LocalReleases.h"
#include "ReleaseUnpacker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

const QString downloadsName = QStringLiteral(".downloads");
const char* const journalSuffixes[] = {"-wal", "-shm", "-journal"};

// The download layer's partial files are ".NAME.part"; the unpacker's ".NAME.unpacking",
// with whatever journal files a check of it left.
bool isLeftoverName(const QString& name) {
    // Only dot-prefixed names match, so a release such as "r.db" is never swept. For example,
    // ".r.db.part", ".r.db.unpacking" and ".r.db.unpacking-shm" all match; the last is caught by
    // the "-" after ".unpacking".
    return name.startsWith(QLatin1Char('.')) &&
           (name.endsWith(QStringLiteral(".part")) || ReleaseUnpacker::isTemporaryName(name) ||
            name.contains(QStringLiteral(".unpacking-")));
}

} // namespace

VersionsFolder::VersionsFolder(QString applicationFolder, uint user)
    : mApplicationFolder(std::move(applicationFolder)), mUser(user) {}

VersionsFolder VersionsFolder::forApplication(const QString& applicationIdentifier) {
    return VersionsFolder(DataPaths::userDataFolder() + QLatin1Char('/') + applicationIdentifier);
}

QString VersionsFolder::path() const {
    const QString folder = LocalReleases::versionsFolder(mApplicationFolder);
    QDir().mkpath(folder);
    return folder;
}

QString VersionsFolder::localPath(const QString& fileName) const {
    return path() + QLatin1Char('/') + fileName;
}

bool VersionsFolder::fileExists(const QString& fileName) const {
    // The empty name is answered false before localPath runs, so it neither touches the disk nor
    // creates the folder.
    return !fileName.isEmpty() && QFileInfo(localPath(fileName)).isFile();
}

QString VersionsFolder::downloadFolder(QString* error) const {
    return PrivateFolder::prepare(path(), downloadsName, mUser, error);
}

std::vector<LocalEntry> VersionsFolder::entries() const {
    std::vector<LocalEntry> found;
    QDirIterator items(path(),
                       QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (items.hasNext()) {
        const QFileInfo item(items.next());
        // Some file systems record no birth time; the last modification stands in, and only the
        // date is kept.
        const QDateTime born = item.birthTime();
        found.push_back(
            {item.fileName(), item.isFile(), (born.isValid() ? born : item.lastModified()).date()});
    }
    return found;
}

void VersionsFolder::removeLeftovers() const {
    // Without QDirIterator::Subdirectories only the top level is walked, and QDir::Files keeps the
    // download folder itself out of this pass.
    QDirIterator items(path(), QDir::Files | QDir::Hidden | QDir::System);
    while (items.hasNext()) {
        const QFileInfo item(items.next());
        if (isLeftoverName(item.fileName()))
            QFile::remove(item.filePath());
    }
    // Only a download folder that is really ours is emptied; what lies in it is removed, never
    // followed, links included.
    const QString downloads = QDir(path()).filePath(downloadsName);
    if (!PrivateFolder::isOwnFolder(downloads, mUser))
        return;
    QDirIterator archives(downloads,
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (archives.hasNext()) {
        const QFileInfo item(archives.next());
        // A link is removed as a link. Regular files go too, while real subfolders are left in
        // place.
        if (item.isSymLink() || !item.isDir())
            QFile::remove(item.filePath());
    }
}

bool VersionsFolder::removeRelease(const QString& fileName) const {
    const QString file = localPath(fileName);
    // When the file is missing, is a folder or cannot be removed, the journal files stay
    // untouched. Failures to remove the journal files are not reported.
    if (!QFileInfo(file).isFile() || !QFile::remove(file))
        return false;
    for (const char* journal : journalSuffixes)
        QFile::remove(file + QLatin1String(journal));
    return true;
}
