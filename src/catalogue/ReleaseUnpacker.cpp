#include "ReleaseUnpacker.h"

#include "ReleaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

constexpr qint64 readBufferSize = 256 * 1024;
const char* const journalSuffixes[] = {"-wal", "-shm", "-journal"};

struct ArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

QString archiveFailure(archive* reader) {
    const char* text = archive_error_string(reader);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown archive error");
}

void removeJournalFiles(const QString& databasePath) {
    for (const char* suffix : journalSuffixes)
        QFile::remove(databasePath + QLatin1String(suffix));
}

// The path libarchive reports, in the archive's own spelling when it has no UTF-8 form.
QString entryPath(archive_entry* entry) {
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    if (const char* native = archive_entry_pathname(entry))
        return QString::fromLocal8Bit(native);
    return {};
}

bool isTheDatabaseEntry(archive_entry* entry, const QString& databaseName) {
    return entryPath(entry) == databaseName && archive_entry_filetype(entry) == AE_IFREG &&
           archive_entry_hardlink(entry) == nullptr && archive_entry_symlink(entry) == nullptr;
}

// The hidden file an entry is written to; removed again unless it has been renamed into place.
class PartialFile {
public:
    explicit PartialFile(QString path) : mFile(std::move(path)) {}
    ~PartialFile() { discard(); }

    void create() {
        // A leftover of an interrupted run goes first; NewOnly then refuses to write through
        // anything that appears at the name meanwhile, a link included.
        QFile::remove(mFile.fileName());
        if (!mFile.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw IOError(writeFailure());
        mOpen = true;
    }

    void write(const char* data, qint64 size) {
        if (mFile.write(data, size) != size)
            throw IOError(writeFailure());
        mWritten += size;
    }

    qint64 written() const { return mWritten; }

    // Makes the bytes durable before the file may replace a release.
    void finish() {
        if (!mFile.flush() || ::fsync(mFile.handle()) != 0)
            throw IOError(writeFailure());
        mFile.close();
        if (mFile.error() != QFileDevice::NoError)
            throw IOError(writeFailure());
    }

    void moveTo(const QString& target) {
        // rename() replaces the target in one step, so a reader sees the old release or the
        // new one, never a mixture; QFile::rename would refuse an existing target.
        if (std::rename(QFile::encodeName(mFile.fileName()).constData(),
                        QFile::encodeName(target).constData()) != 0)
            throw IOError(QStringLiteral("Lorebook could not put the new release in place of "
                                         "\"%1\": %2.")
                              .arg(QFileInfo(target).fileName(),
                                   QString::fromLocal8Bit(std::strerror(errno))));
        mMoved = true;
    }

    QString path() const { return mFile.fileName(); }

private:
    QString writeFailure() const {
        return QStringLiteral("Lorebook could not write the release into \"%1\": %2.")
            .arg(QDir::toNativeSeparators(QFileInfo(mFile.fileName()).absolutePath()),
                 mFile.errorString());
    }

    void discard() {
        if (mMoved || !mOpen)
            return;
        mFile.close();
        QFile::remove(mFile.fileName());
        removeJournalFiles(mFile.fileName());
    }

    QFile mFile;
    qint64 mWritten = 0;
    bool mOpen = false;
    bool mMoved = false;
};

void copyEntryData(archive* reader, PartialFile& out, qint64 byteLimit, const QString& name) {
    QByteArray buffer(readBufferSize, Qt::Uninitialized);
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, buffer.data(), size_t(buffer.size()));
        if (got == 0)
            return;
        if (got < 0)
            throw ArchiveContentError(
                QStringLiteral("reading \"%1\" failed: %2").arg(name, archiveFailure(reader)));
        // Counted on what really comes out: the sizes an archive declares prove nothing.
        if (out.written() + got > byteLimit)
            throw ArchiveContentError(
                QStringLiteral("\"%1\" is larger than %2 bytes").arg(name).arg(byteLimit));
        out.write(buffer.constData(), got);
    }
}

void checkIsRelease(const QString& path, const QString& name) {
    try {
        checkRelease(path);
    } catch (const ReleaseUnreadableError& notRelease) {
        removeJournalFiles(path);
        throw ArchiveContentError(QStringLiteral("\"%1\": %2").arg(name, notRelease.message()));
    }
    // A read-only check may leave a shared-memory file of its own behind.
    removeJournalFiles(path);
}

} // namespace

QString ReleaseUnpacker::temporaryName(const QString& databaseName) {
    return QLatin1Char('.') + databaseName + QStringLiteral(".unpacking");
}

bool ReleaseUnpacker::isTemporaryName(const QString& fileName) {
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(QStringLiteral(".unpacking"));
}

void ReleaseUnpacker::unpackRelease(const QString& archivePath, const QString& databaseName,
                                    const QString& folder, qint64 byteLimit) {
    if (databaseName.isEmpty() || databaseName.startsWith(QLatin1Char('.')) ||
        databaseName.contains(QLatin1Char('/')) || databaseName.contains(QLatin1Char('\\')))
        throw InvalidArgumentError(
            QStringLiteral("\"%1\" is not a plain file name for a release.").arg(databaseName));

    ArchiveReader reader(archive_read_new());
    if (!reader)
        throw RuntimeError(QStringLiteral("The archive reader could not be set up."));
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(),
                                   size_t(readBufferSize)) != ARCHIVE_OK)
        throw ArchiveContentError(
            QStringLiteral("\"%1\" cannot be read as a ZIP archive: %2")
                .arg(QFileInfo(archivePath).fileName(), archiveFailure(reader.get())));

    const QString target = QDir(folder).filePath(databaseName);
    PartialFile partial(QDir(folder).filePath(temporaryName(databaseName)));
    bool found = false;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            throw ArchiveContentError(
                QStringLiteral("\"%1\" is damaged: %2")
                    .arg(QFileInfo(archivePath).fileName(), archiveFailure(reader.get())));
        // Everything but the first regular file of the expected name is passed over unread.
        if (!isTheDatabaseEntry(entry, databaseName))
            continue;
        // A size declared past the limit is refused before anything is written; one declared
        // within it proves nothing, so the bytes are counted as they come all the same.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > byteLimit)
            throw ArchiveContentError(
                QStringLiteral("\"%1\" is larger than %2 bytes").arg(databaseName).arg(byteLimit));
        partial.create();
        copyEntryData(reader.get(), partial, byteLimit, databaseName);
        found = true;
        break;
    }
    if (!found)
        throw ArchiveContentError(QStringLiteral("\"%1\" holds no file \"%2\"")
                                      .arg(QFileInfo(archivePath).fileName(), databaseName));

    partial.finish();
    checkIsRelease(partial.path(), databaseName);
    partial.moveTo(target);
    // Journal files of the release just replaced would be read as if they belonged to the
    // new one.
    removeJournalFiles(target);
}
