#include "PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t privateMode = 0700;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

PrivateFolder::Found inspect(const QByteArray& path) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0)
        return {};
    return {true, S_ISDIR(info.st_mode), uint(info.st_uid), uint(info.st_mode & 0777)};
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
    // The parent is the user's own place or a shared one with the sticky bit, so what is found
    // here cannot be swapped by anyone else between the look and the use.
    switch (decide(inspect(nativePath), uint(::geteuid()))) {
    case Decision::Create:
        if (::mkdir(nativePath.constData(), privateMode) == 0)
            return path;
        break;
    case Decision::Use:
        return path;
    case Decision::MakePrivate:
        if (::chmod(nativePath.constData(), privateMode) == 0)
            return path;
        break;
    case Decision::MakeFresh:
        break;
    }
    QByteArray pattern = nativePath + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr)
        return QFile::decodeName(pattern);
    if (error)
        *error = QStringLiteral("Cannot create a private folder in %1: %2")
                     .arg(QDir::toNativeSeparators(parent), systemError());
    return {};
}

} // namespace PrivateFolder
