/*
 * Writes ZIP archives entry by entry through libarchive, and reads or writes whole files for the
 * tests. writeZip sets a writer to deflated ZIP, opens the file, writes a header per entry with
 * its type, permissions and size, appends data for files only, then closes. Every libarchive
 * status passes through check, which turns failures into std::runtime_error. The unique_ptr
 * deleters free the writer and each entry even when that throw leaves early.
 */
#include "ZipFixtures.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace {

// Deleter for the writer, so a throw from check partway through still releases it through
// archive_write_free.
struct WriterCloser {
    void operator()(archive* writer) const { archive_write_free(writer); }
};

void check(archive* writer, int status) {
    // Statuses below ARCHIVE_WARN are failures, while OK and warnings pass. The writer's message
    // is used when there is one, because it may be null.
    if (status < ARCHIVE_WARN)
        throw std::runtime_error(archive_error_string(writer) ? archive_error_string(writer)
                                                              : "archive writer failed");
}

} // namespace

void ZipFixtures::writeZip(const QString& path, const QList<Entry>& entries) {
    std::unique_ptr<archive, WriterCloser> writer(archive_write_new());
    // Format and compression are set before the file is opened, as libarchive requires.
    check(writer.get(), archive_write_set_format_zip(writer.get()));
    check(writer.get(), archive_write_zip_set_compression_deflate(writer.get()));
    check(writer.get(), archive_write_open_filename(writer.get(), QFile::encodeName(path)));
    for (const Entry& item : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                            &archive_entry_free);
        archive_entry_set_pathname(entry.get(), item.path.constData());
        // Every entry gets the same fixed time, whatever the moment the test runs.
        archive_entry_set_mtime(entry.get(), 1700000000, 0);
        switch (item.kind) {
        case Entry::Kind::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            // The header announces the size, and the data written below must match it.
            archive_entry_set_size(entry.get(), item.data.size());
            break;
        case Entry::Kind::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            archive_entry_set_size(entry.get(), 0);
            break;
        case Entry::Kind::Symlink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            // The link target travels in the header, and no data follows it.
            archive_entry_set_symlink(entry.get(), item.linkTarget.constData());
            archive_entry_set_size(entry.get(), 0);
            break;
        }
        check(writer.get(), archive_write_header(writer.get(), entry.get()));
        // Only files carry data, and empty files skip the write. A negative count is passed to
        // check as ARCHIVE_FATAL so that it throws with the writer's message.
        if (item.kind == Entry::Kind::File && !item.data.isEmpty() &&
            archive_write_data(writer.get(), item.data.constData(), size_t(item.data.size())) < 0)
            check(writer.get(), ARCHIVE_FATAL);
    }
    // Closing writes out the rest of the archive, and a failure here throws too.
    check(writer.get(), archive_write_close(writer.get()));
}

QByteArray ZipFixtures::readFile(const QString& path) {
    QFile file(path);
    // An unreadable path yields empty bytes, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void ZipFixtures::writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed open or a short write throws.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write fixture file");
}
