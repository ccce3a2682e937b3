#include "SourceFile.h"

#include "SourceTree.h"

#include <QFile>
#include <QLocale>

#include <archive.h>

#include <memory>

namespace SourceFile {

namespace {

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("is larger than %1").arg(QLocale::c().formattedDataSize(maxBytes, 0));
}

std::variant<QByteArray, QString> readPlain(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot be read (%1)").arg(file.errorString());
    if (file.size() > maxBytes)
        return tooLarge(maxBytes);
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("cannot be read (%1)").arg(file.errorString());
    if (bytes.size() > maxBytes)
        return tooLarge(maxBytes);
    return bytes;
}

struct ArchiveFree {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

// One gzip stream, read through libarchive's raw format.
std::variant<QByteArray, QString> readCompressed(const QString& path, qint64 maxBytes) {
    std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_raw(reader.get());
    archive_entry* entry = nullptr;
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 65536) !=
            ARCHIVE_OK ||
        archive_read_next_header(reader.get(), &entry) != ARCHIVE_OK)
        return QStringLiteral("cannot be unpacked (%1)")
            .arg(QString::fromUtf8(archive_error_string(reader.get())));
    if (archive_filter_code(reader.get(), 0) != ARCHIVE_FILTER_GZIP)
        return QStringLiteral("is not a gzip file");
    QByteArray bytes;
    char buffer[65536];
    for (la_ssize_t got; (got = archive_read_data(reader.get(), buffer, sizeof buffer)) != 0;) {
        if (got < 0)
            return QStringLiteral("cannot be unpacked (%1)")
                .arg(QString::fromUtf8(archive_error_string(reader.get())));
        if (bytes.size() + got > maxBytes)
            return QStringLiteral("unpacks to more than %1")
                .arg(QLocale::c().formattedDataSize(maxBytes, 0));
        bytes.append(buffer, got);
    }
    return bytes;
}

} // namespace

std::variant<QByteArray, QString> read(const QString& path, qint64 maxBytes) {
    return SourceTree::isCompressed(path) ? readCompressed(path, maxBytes)
                                          : readPlain(path, maxBytes);
}

} // namespace SourceFile
