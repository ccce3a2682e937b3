#include "PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t privateMode = 0700;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

PrivateFolder::Found found(const struct stat& info) {
    return {true, S_ISDIR(info.st_mode), uint(info.st_uid), uint(info.st_mode & 0777)};
}

// Takes an existing folder when it is really ours, closing it to 0700 if others may enter it.
// The folder is opened without following a link and then checked and changed through that
// handle, so nothing swapped in at the name between the check and the change is ever touched.
bool adoptExisting(const QByteArray& path) {
    const int handle = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat info {};
    bool adopted = false;
    if (::fstat(handle, &info) == 0) {
        switch (PrivateFolder::decide(found(info), uint(::geteuid()))) {
        case PrivateFolder::Decision::Use:
            adopted = true;
            break;
        case PrivateFolder::Decision::MakePrivate:
            adopted = ::fchmod(handle, privateMode) == 0;
            break;
        case PrivateFolder::Decision::Create:
        case PrivateFolder::Decision::MakeFresh:
            break;
        }
    }
    ::close(handle);
    return adopted;
}

} // namespace

namespace PrivateFolder {

Decision decide(const Found& found, uint me) {
    if (!found.exists)
        return Decision::Create;
    if (!found.isFolder || found.owner != me)
        return Decision::MakeFresh;
    // Open to others, or closed even to us: either way exactly 0700 is what it needs.
    if ((found.permissions & 0777) != 0700)
        return Decision::MakePrivate;
    return Decision::Use;
}

QString prepare(const QString& parent, const QString& name, QString* error) {
    QDir().mkpath(parent);
    const QString path = QDir(parent).filePath(name);
    const QByteArray nativePath = QFile::encodeName(path);
    // mkdir never follows a link at the name: it fails when anything is there already.
    if (::mkdir(nativePath.constData(), privateMode) == 0)
        return path;
    if (errno == EEXIST && adoptExisting(nativePath))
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

bool isOwnFolder(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid();
}

} // namespace PrivateFolder
