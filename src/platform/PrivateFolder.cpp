#include "PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes an existing folder private when it is really ours. The folder is opened without
// following a link and then checked and changed through that handle, so nothing swapped in at
// the name between the check and the change is ever touched.
bool adoptOwnFolder(const QByteArray& path) {
    const int handle = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat info {};
    const bool adopted = ::fstat(handle, &info) == 0 && S_ISDIR(info.st_mode) &&
                         info.st_uid == ::geteuid() &&
                         ((info.st_mode & 0777) == 0700 || ::fchmod(handle, 0700) == 0);
    ::close(handle);
    return adopted;
}

} // namespace

QString PrivateFolder::prepare(const QString& parent, const QString& name, QString* error) {
    const QString path = QDir(parent).filePath(name);
    const QByteArray nativePath = QFile::encodeName(path);
    // mkdir never follows a link at the name: it fails when anything is there already.
    if (::mkdir(nativePath.constData(), 0700) == 0)
        return path;
    if (errno == EEXIST && adoptOwnFolder(nativePath))
        return path;
    // The usual name is taken by something that is not ours to use: a link, a file, or a
    // folder of another user. A fresh folder of our own takes its place.
    QByteArray pattern = nativePath + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
        return QFile::decodeName(pattern);
    if (error)
        *error = QStringLiteral("Cannot create a private folder in %1: %2")
                     .arg(QDir::toNativeSeparators(parent), systemError());
    return {};
}

bool PrivateFolder::isOwnFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}
