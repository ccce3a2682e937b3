/*
 * Chooses the installer's download folder and file name, and compares a computed digest with the
 * feed's hex text.
 */
#include "InstallerFile.h"

#include "DataPaths.h"
#include "UrlPolicy.h"

namespace InstallerFile {

QString defaultDownloadLocation() {
    return DataPaths::userCacheFolder() + QLatin1Char('/') + downloadFolderName;
}

QString fileName(const QString& address, bool useActualFilename) {
    if (!useActualFilename)
        return fallbackName;
    const QString name = UrlPolicy::lastPathSegment(address);
    // A name starting with a dot, such as ".x.dmg", also gets fallbackName.
    if (!UrlPolicy::isPlainFileName(name) || name.startsWith(QLatin1Char('.')))
        return fallbackName;
    return name;
}

// An empty digest is never a match.
bool digestMatches(const QByteArray& digest, const QString& hexDigest) {
    return !digest.isEmpty() &&
           QString::fromLatin1(digest.toHex()) == hexDigest.trimmed().toLower();
}

} // namespace InstallerFile
