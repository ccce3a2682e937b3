/*
 * Reads one file of the documentation folder through a handle that Folder holds open. openInFolder
 * walks the relative path with openat from that handle, one name at a time and never through a
 * link, then uses fstat to check that the result is a regular file and, when an Identity was
 * given, the same device and inode the scan recorded. Folder::read hands the open descriptor to
 * readPlain, or to readCompressed for a ".gz" name when unpacking is asked. Both stop once the
 * bytes would pass maxBytes. A failure comes back as text that completes a sentence about the
 * file; only the Folder constructor throws.
 */
#include "SourceFile.h"

#include "Errors.h"
#include "SourceTree.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <archive.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SourceFile {

namespace {

QString sizeText(qint64 bytes) {
    // The C locale keeps the number and unit text the same whatever the user's locale, with no
    // decimals: 268435456 bytes gives "256 MiB".
    return QLocale::c().formattedDataSize(bytes, 0);
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor it holds.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : mFd(fd) {}
    ~Descriptor() {
        if (mFd >= 0)
            ::close(mFd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // The source is left at -1, so only one object ever closes a given descriptor.
    Descriptor(Descriptor&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}
    // Swapping hands the previously held descriptor to the other object, which closes it when it
    // dies.
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(mFd, other.mFd);
        return *this;
    }
    int get() const { return mFd; }

private:
    int mFd;
};

// Opens the file from the folder's handle, each name on its own and none of them a link.
// O_NONBLOCK: a pipe put in a page's place must not hold the import; what is not a regular
// file is refused once opened.
std::variant<Descriptor, QString> openInFolder(int folder, const QString& relativePath,
                                               const std::optional<Identity>& expected) {
    // SkipEmptyParts folds "a//b" and drops a leading "/", so the path can never become absolute.
    // An empty path gives no names and is refused below.
    const QStringList names = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // With "." and ".." refused, each step stays below the folder's handle.
    if (names.isEmpty() || names.contains(QLatin1String("..")) ||
        names.contains(QLatin1String(".")))
        return QStringLiteral("is not a file of the documentation folder");
    Descriptor current;
    // The walk starts from the folder's handle, which `current` does not own and so never closes.
    int at = folder;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool last = i + 1 == names.size();
        // O_DIRECTORY on the inner names makes a name that is not a folder fail with ENOTDIR.
        // O_NOCTTY keeps a terminal device from becoming the controlling terminal.
        const int flags =
            O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (last ? O_NONBLOCK : O_DIRECTORY);
        const int fd = ::openat(at, QFile::encodeName(names[i]).constData(), flags);
        if (fd < 0) {
            // errno is saved before the QString calls below can change it.
            const int error = errno;
            // A link where a name is asked for without following links: ELOOP for the last
            // name, ENOTDIR for a folder's.
            if (error == ELOOP || error == ENOTDIR || error == EMLINK)
                return QStringLiteral("is a link or lies in one now (it changed after the "
                                      "folder was read); nothing is read through a link");
            return QStringLiteral("cannot be read (%1)").arg(systemError(error));
        }
        // The temporary receives the previous folder's descriptor through the swap and closes it
        // at the end of the statement. The new descriptor becomes the base for the next name.
        current = Descriptor(fd);
        at = fd;
    }
    // fstat on the descriptor, not the path, so these checks apply to the very file that was
    // opened.
    struct stat status {};
    if (::fstat(current.get(), &status) != 0)
        return QStringLiteral("cannot be read (%1)").arg(systemError(errno));
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("is not a regular file");
    // A file replaced by a rename gets a new inode, so it fails this comparison even under the
    // same name.
    if (expected && !(Identity{quint64(status.st_dev), quint64(status.st_ino)} == *expected))
        return QStringLiteral("is another file than the one found when the folder was read (it "
                              "changed meanwhile)");
    return current;
}

QString tooLarge(qint64 size, qint64 maxBytes) {
    return QStringLiteral("is too large: %1, over the bound of %2")
        .arg(sizeText(size), sizeText(maxBytes));
}

std::variant<QByteArray, QString> readPlain(int fd, qint64 maxBytes) {
    struct stat status {};
    // A failed fstat is not an error here; the loop below still enforces the bound. The upfront
    // check spares reading a large file only to refuse it.
    if (::fstat(fd, &status) == 0 && status.st_size > maxBytes)
        return tooLarge(status.st_size, maxBytes);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return QStringLiteral("cannot be read (%1)").arg(systemError(errno));
        if (got == 0)
            return bytes;
        // The file grew after it was measured.
        if (bytes.size() + got > maxBytes)
            return tooLarge(bytes.size() + got, maxBytes);
        bytes.append(buffer, got);
    }
}

// Deleter for the unique_ptr below, so the reader is freed on every return path.
struct ArchiveFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

// One gzip stream, read through libarchive's raw format.
std::variant<QByteArray, QString> readCompressed(int fd, qint64 maxBytes) {
    std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    // The raw format takes any byte stream as one entry, which is why the filter check below is
    // needed.
    archive_read_support_format_raw(reader.get());
    archive_entry* entry = nullptr;
    if (archive_read_open_fd(reader.get(), fd, 65536) != ARCHIVE_OK ||
        archive_read_next_header(reader.get(), &entry) != ARCHIVE_OK)
        return QStringLiteral("cannot be unpacked (%1)")
            .arg(QString::fromUtf8(archive_error_string(reader.get())));
    // Without this check, a ".gz" name holding plain bytes would pass through the raw format
    // unchanged.
    if (archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP)
        return QStringLiteral("is not a gzip file");
    QByteArray bytes;
    char buffer[65536];
    // archive_read_data returns 0 at the end of the data.
    for (la_ssize_t got; (got = archive_read_data(reader.get(), buffer, sizeof buffer)) != 0;) {
        if (got < 0)
            return QStringLiteral("cannot be unpacked (%1)")
                .arg(QString::fromUtf8(archive_error_string(reader.get())));
        // The bound applies to the unpacked size, so a small gzip that expands hugely stops here.
        // The message names the packed size, which is 0 when fstat fails.
        if (bytes.size() + got > maxBytes) {
            struct stat status {};
            const qint64 packed = ::fstat(fd, &status) == 0 ? qint64(status.st_size) : 0;
            return QStringLiteral("is too large: its %1 unpack to more than the bound of %2")
                .arg(sizeText(packed), sizeText(maxBytes));
        }
        bytes.append(buffer, got);
    }
    return bytes;
}

} // namespace

std::optional<Identity> identityOf(const QString& path) {
    struct stat status {};
    // lstat does not follow a final link, so a link gets its own identity rather than its
    // target's.
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return Identity{quint64(status.st_dev), quint64(status.st_ino)};
}

Folder::Folder(const QString& root) {
    // The root is opened without O_NOFOLLOW, so a root given as a link is followed once, here.
    // Every later read goes relative to this handle.
    mHandle = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mHandle < 0)
        throw IOError(
            QStringLiteral("the folder \"%1\" cannot be opened: %2").arg(root, systemError(errno)));
}

Folder::~Folder() {
    ::close(mHandle);
}

std::variant<QByteArray, QString> Folder::read(const QString& relativePath,
                                               const std::optional<Identity>& expected,
                                               qint64 maxBytes, bool unpack) const {
    std::variant<Descriptor, QString> opened = openInFolder(mHandle, relativePath, expected);
    if (QString* problem = std::get_if<QString>(&opened))
        return std::move(*problem);
    const Descriptor& file = std::get<Descriptor>(opened);
    // The choice rests on the name alone. With `unpack` false, a ".gz" file is returned as its
    // packed bytes.
    return unpack && SourceTree::isCompressed(relativePath) ? readCompressed(file.get(), maxBytes)
                                                            : readPlain(file.get(), maxBytes);
}

} // namespace SourceFile
