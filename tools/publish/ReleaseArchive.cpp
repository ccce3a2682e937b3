#include "ReleaseArchive.h"

#include "Errors.h"

#include <QFile>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

// ZIP stores the local time of the machine that writes it, so any real date would differ by
// time zone. The epoch lies before ZIP's first date in every zone, so that field is its
// first date everywhere, and the exact UTC field holds the epoch.
constexpr time_t fixedTime = 0;

struct ArchiveFree {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

la_ssize_t writeToSaveFile(archive*, void* target, const void* buffer, size_t length) {
    auto* file = static_cast<QSaveFile*>(target);
    const qint64 written = file->write(static_cast<const char*>(buffer), qint64(length));
    return written < 0 ? -1 : la_ssize_t(written);
}

IOError archiveFailure(const QString& zipPath, archive* a) {
    return IOError(QStringLiteral("cannot write the archive \"%1\": %2")
                       .arg(zipPath, QString::fromUtf8(archive_error_string(a))));
}

} // namespace

void writeReleaseArchive(const QString& zipPath, const QString& releaseFile,
                         const QString& entryName) {
    QFile source(releaseFile);
    if (!source.open(QIODevice::ReadOnly))
        throw IOError(
            QStringLiteral("cannot read \"%1\": %2").arg(releaseFile, source.errorString()));
    QSaveFile target(zipPath);
    if (!target.open(QIODevice::WriteOnly))
        throw IOError(QStringLiteral("cannot write \"%1\": %2").arg(zipPath, target.errorString()));

    std::unique_ptr<archive, ArchiveFree> zip(archive_write_new());
    // Without this, the last block would be padded with zeros after the ZIP's own end.
    archive_write_set_bytes_in_last_block(zip.get(), 1);
    if (archive_write_set_format_zip(zip.get()) != ARCHIVE_OK ||
        // The fastest deflate: a release compresses to about a quarter either way, and the
        // higher levels take several times as long for a few per cent less.
        // The entry name is stored as UTF-8 and flagged so, whatever the locale: a reader would
        // otherwise take a name like "Guide-\u00e9.sqlite" for an old DOS code page.
        archive_write_set_options(
            zip.get(), "zip:compression=deflate,zip:compression-level=1,zip:hdrcharset=UTF-8") !=
            ARCHIVE_OK ||
        archive_write_open2(zip.get(), &target, nullptr, writeToSaveFile, nullptr, nullptr) !=
            ARCHIVE_OK)
        throw archiveFailure(zipPath, zip.get());

    std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), entryName.toUtf8().constData());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), source.size());
    archive_entry_set_mtime(entry.get(), fixedTime, 0);
    archive_entry_set_uid(entry.get(), 0);
    archive_entry_set_gid(entry.get(), 0);
    if (archive_write_header(zip.get(), entry.get()) != ARCHIVE_OK)
        throw archiveFailure(zipPath, zip.get());
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = source.read(buffer.data(), buffer.size());
        if (got < 0)
            throw IOError(
                QStringLiteral("cannot read \"%1\": %2").arg(releaseFile, source.errorString()));
        if (got == 0)
            break;
        if (archive_write_data(zip.get(), buffer.constData(), size_t(got)) != got)
            throw archiveFailure(zipPath, zip.get());
    }
    if (archive_write_close(zip.get()) != ARCHIVE_OK)
        throw archiveFailure(zipPath, zip.get());
    if (!target.commit())
        throw IOError(QStringLiteral("cannot write \"%1\": %2").arg(zipPath, target.errorString()));
}
