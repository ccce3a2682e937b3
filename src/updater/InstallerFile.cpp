#include "InstallerFile.h"

#include "UrlPolicy.h"

#include <QCryptographicHash>
#include <QFile>

namespace InstallerFile {

QString fileName(const QString& address, bool useActualFilename) {
    if (!useActualFilename)
        return fallbackName;
    const QString name = UrlPolicy::lastPathSegment(address);
    if (!UrlPolicy::isPlainFileName(name) || name.startsWith(QLatin1Char('.')))
        return fallbackName;
    return name;
}

bool matchesSha256(const QString& file, const QString& hexDigest) {
    QFile installer(file);
    if (!installer.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&installer))
        return false;
    return QString::fromLatin1(hash.result().toHex()) == hexDigest.trimmed().toLower();
}

} // namespace InstallerFile
