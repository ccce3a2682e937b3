#include "PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
bool adoptExisting(const QByteArray& path, uint me) {
    const int handle = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return false;
    struct stat info {};
    bool adopted = false;
    if (::fstat(handle, &info) == 0) {
        switch (PrivateFolder::decide(found(info), me)) {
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

// The fresh folders made in place of names that were not ours, by the usual path they stand
// in for. The one object lives until the program ends and then removes those left empty.
class Fallbacks {
public:
    static Fallbacks& instance() {
        static Fallbacks fallbacks;
        return fallbacks;
    }
    ~Fallbacks() { removeEmpty(); }
    Fallbacks(const Fallbacks&) = delete;
    Fallbacks& operator=(const Fallbacks&) = delete;

    // The latest made for that usual path, or nothing.
    QByteArray madeFor(const QByteArray& usual) {
        const std::lock_guard lock(mMutex);
        const auto latest =
            std::find_if(mFolders.rbegin(), mFolders.rend(),
                         [&usual](const Made& made) { return made.usual == usual; });
        return latest == mFolders.rend() ? QByteArray() : latest->fallback;
    }
    void remember(const QByteArray& usual, const QByteArray& fallback) {
        const std::lock_guard lock(mMutex);
        mFolders.push_back({usual, fallback});
    }
    void removeEmpty() {
        const std::lock_guard lock(mMutex);
        // rmdir(2) removes only an empty folder, and never follows a link at the name.
        std::erase_if(mFolders, [](const Made& made) {
            return ::rmdir(made.fallback.constData()) == 0 || errno == ENOENT;
        });
    }

private:
    Fallbacks() = default;

    struct Made {
        QByteArray usual;
        QByteArray fallback;
    };
    std::mutex mMutex;
    std::vector<Made> mFolders;
};

} // namespace

namespace PrivateFolder {

uint currentUser() {
    return uint(::geteuid());
}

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
    return prepare(parent, name, currentUser(), error);
}

QString prepare(const QString& parent, const QString& name, uint me, QString* error) {
    QDir().mkpath(parent);
    const QString path = QDir(parent).filePath(name);
    const QByteArray nativePath = QFile::encodeName(path);
    // mkdir never follows a link at the name: it fails when anything is there already.
    if (::mkdir(nativePath.constData(), privateMode) == 0)
        return path;
    if (errno == EEXIST && adoptExisting(nativePath, me))
        return path;
    // The usual name is taken by something that is not ours to use: a link, a file, or a
    // folder of another user. A fresh folder of our own takes its place; the one made earlier
    // in this run, while it is still ours and private.
    Fallbacks& fallbacks = Fallbacks::instance();
    if (const QByteArray earlier = fallbacks.madeFor(nativePath);
        !earlier.isEmpty() && adoptExisting(earlier, me))
        return QFile::decodeName(earlier);
    QByteArray pattern = nativePath + "-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
        fallbacks.remember(nativePath, pattern);
        return QFile::decodeName(pattern);
    }
    if (error)
        *error = QStringLiteral("Cannot create a private folder in %1: %2")
                     .arg(QDir::toNativeSeparators(parent), systemError());
    return {};
}

void removeFallbacks() {
    Fallbacks::instance().removeEmpty();
}

bool isOwnFolder(const QString& path, uint me) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           uint(info.st_uid) == me;
}

} // namespace PrivateFolder
