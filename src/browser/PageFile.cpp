#include "PageFile.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool isOwnRealFolder(const QByteArray& path) {
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

} // namespace

QString PageFile::preparePrivateFolder(const QString& temporaryFolder, QString* error) {
    const QString path = QDir(temporaryFolder).filePath(QString::fromLatin1(FolderName));
    const QByteArray nativePath = QFile::encodeName(path);
    if (::mkdir(nativePath.constData(), 0700) == 0)
        return path;
    if (errno == EEXIST && isOwnRealFolder(nativePath)) {
        if (::chmod(nativePath.constData(), 0700) == 0)
            return path;
    }
    // The usual name is taken by something that is not ours to use: a link, a file, or a
    // folder of another user. A fresh folder of our own takes its place.
    QByteArray pattern = nativePath + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
        return QFile::decodeName(pattern);
    if (error)
        *error = QStringLiteral("Cannot create a private folder in %1: %2")
                     .arg(QDir::toNativeSeparators(temporaryFolder), systemError());
    return {};
}

PageFile::PageFile(const QString& temporaryFolder) {
    mFolder = preparePrivateFolder(temporaryFolder, &mError);
    if (mFolder.isEmpty())
        return;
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

bool PageFile::isPageAddress(const QUrl& url) const {
    return mFile && url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) == 0 &&
           url.host().isEmpty() &&
           QDir::cleanPath(url.toLocalFile()) == QDir::cleanPath(filePath());
}
