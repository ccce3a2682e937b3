#include "SphinxInventory.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringTokenizer>

#include <zlib.h>

namespace SphinxInventory {

namespace {

std::variant<QByteArray, QString> inflated(QByteArrayView packed, qint64 maxBytes) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return QStringLiteral("cannot be unpacked");
    QByteArray body;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = uInt(packed.size());
    char buffer[65536];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&stream);
            // A body cut short asks for input that is not there.
            return result == Z_BUF_ERROR ? QStringLiteral("is cut short")
                                         : QStringLiteral("has a body that is not zlib data");
        }
        const qsizetype got = qsizetype(sizeof buffer - stream.avail_out);
        if (body.size() + got > maxBytes) {
            inflateEnd(&stream);
            return QStringLiteral("unpacks to more than %1")
                .arg(QLocale::c().formattedDataSize(maxBytes, 0));
        }
        body.append(buffer, got);
    }
    inflateEnd(&stream);
    return body;
}

} // namespace

std::variant<std::vector<Entry>, QString> read(const QByteArray& bytes, qint64 maxBodyBytes) {
    // The header: "# Sphinx inventory version 2", the project, its version, and the note that
    // the rest is compressed.
    qsizetype at = 0;
    for (int line = 0; line < 4; ++line) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0 || bytes[at] != '#')
            return QStringLiteral("has no inventory header");
        if (line == 0 && bytes.sliced(at, end - at).trimmed() != "# Sphinx inventory version 2")
            return QStringLiteral("is not a Sphinx inventory of version 2");
        at = end + 1;
    }
    std::variant<QByteArray, QString> body =
        inflated(QByteArrayView(bytes).sliced(at), maxBodyBytes);
    if (const QString* problem = std::get_if<QString>(&body))
        return *problem;

    // Names may hold spaces (glossary terms): the role is the first word followed by a number.
    static const QRegularExpression line(
        QStringLiteral("^(.+?)\\s+(\\S+)\\s+(-?\\d+)\\s+?(\\S*)\\s+(.*)$"));
    std::vector<Entry> entries;
    const QString text = QString::fromUtf8(std::get<QByteArray>(body));
    for (QStringView row : QStringTokenizer(text, u'\n', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = line.match(row.trimmed().toString());
        if (!match.hasMatch())
            continue;
        Entry entry{match.captured(1), match.captured(2), match.captured(4), match.captured(5)};
        // "$" at the end of the address stands for the name, "-" for a display name that is
        // the name.
        if (entry.uri.endsWith(QLatin1Char('$')))
            entry.uri = entry.uri.chopped(1) + entry.name;
        if (entry.displayName == QLatin1String("-"))
            entry.displayName = entry.name;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace SphinxInventory
