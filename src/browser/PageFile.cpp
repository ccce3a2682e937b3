/*
 * Creates one temporary page file inside the private folder when constructed and rewrites it whole
 * on each write. A PageFile whose folder or file could not be made has no file, so it writes
 * nothing and its paths and addresses are empty.
 */
#include "PageFile.h"

#include "PrivateFolder.h"

#include <QDir>

PageFile::PageFile(const QString& temporaryFolder) {
    mFolder = PrivateFolder::prepare(temporaryFolder, QString::fromLatin1(FolderName), &mError);
    if (mFolder.isEmpty())
        return;
    // QTemporaryFile replaces the XXXXXX with a unique suffix, so each window's file has its own
    // name in the shared folder.
    auto file = std::make_unique<QTemporaryFile>(
        QDir(mFolder).filePath(QStringLiteral("index-XXXXXX.html")));
    if (!file->open()) {
        mError = QStringLiteral("Cannot create the page file in %1: %2")
                     .arg(QDir::toNativeSeparators(mFolder), file->errorString());
        return;
    }
    mFile = std::move(file);
}

QString PageFile::filePath() const {
    return mFile ? mFile->fileName() : QString();
}

bool PageFile::write(const QByteArray& page) {
    if (!mFile) {
        return false;
    }
    // Truncating and seeking back to 0 first keeps a shorter page from leaving the tail of a
    // longer earlier one behind. A short write counts as a failure.
    if (!mFile->resize(0) || !mFile->seek(0) || mFile->write(page) != page.size() ||
        !mFile->flush()) {
        mError = mFile->errorString();
        return false;
    }
    return true;
}

QUrl PageFile::url(quint64 visit) const {
    QUrl address = url();
    address.setQuery(QStringLiteral("visit=%1").arg(visit));
    return address;
}

// Both paths are cleaned before they are compared, so a "./" in the address still matches. A file:
// address that names a host is never the page's.
bool PageFile::isPageAddress(const QUrl& url) const {
    return mFile && url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0 &&
           url.host().isEmpty() &&
           QDir::cleanPath(url.toLocalFile()) == QDir::cleanPath(filePath());
}
