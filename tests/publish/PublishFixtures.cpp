/*
 * Helpers shared by the publisher's tests, covering both the inputs they feed in and the outputs
 * they check. writeFile and gzipped build input files, and startPublishCommand runs the built
 * command-line tool. A release database can be read back two ways: readRows returns the raw rows
 * of its `objects` table, and loadTree returns the node tree that the viewer's loader builds.
 * rowNamed and treeLines turn those results into values a test can compare.
 */
#include "PublishFixtures.h"

#include "EventWaits.h"
#include "ReleaseFile.h"
#include "ReleasePages.h"
#include "ReleaseTreeReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <SQLiteCpp/Statement.h>

namespace PublishFixtures {

void writeFile(const QString& root, const QString& relativePath, const QByteArray& bytes) {
    const QString path = QDir(root).filePath(relativePath);
    // Creates every missing parent folder first, so a relative path such as "in/beta/lorebook.deb"
    // works in a fresh root.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture file %s", qPrintable(path));
}

bool startPublishCommand(QProcess& process, const QStringList& arguments, QByteArray& output) {
    // The tool is found under the build folder named by LOREBOOK_TEST_BINARY_DIR, so the test
    // environment must set that variable.
    process.start(qEnvironmentVariable("LOREBOOK_TEST_BINARY_DIR") +
                      QStringLiteral("/tools/publish/lorebook-publish"),
                  arguments);
    if (!process.waitForStarted(10000))
        return false;
    // Output is gathered on every poll rather than once at the end. The wait ends as soon as any
    // newline has arrived or the process has exited, so `output` may hold a partial second line.
    return EventWaits::until([&] {
        output += process.readAllStandardOutput();
        return output.contains('\n') || process.state() == QProcess::NotRunning;
    });
}

namespace {

quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendLittleEndian(QByteArray& out, quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

} // namespace

QByteArray gzipped(const QByteArray& bytes) {
    // Fixed header of a gzip member with no file name or other optional fields.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    // Deflate's stored blocks hold at most 65535 bytes each.
    qsizetype at = 0;
    // A do-while, so empty input still writes one final stored block of length 0 and the stream
    // stays well formed.
    do {
        const qsizetype length = std::min<qsizetype>(bytes.size() - at, 65535);
        // The first byte of each block is 1 only on the last block. For example, 70000 bytes give
        // a block of 65535 marked 0, then a block of 4465 marked 1.
        out.append(char(at + length == bytes.size() ? 1 : 0));
        appendLittleEndian(out, quint32(length), 2);
        // Each block stores its length and then the one's complement of that length, both as
        // 16-bit little-endian values.
        appendLittleEndian(out, quint32(~length & 0xffff), 2);
        out.append(bytes.constData() + at, length);
        at += length;
    } while (at < bytes.size());
    appendLittleEndian(out, crc32(bytes), 4);
    // The trailer is the checksum of the uncompressed bytes and then their size, truncated to 32
    // bits.
    appendLittleEndian(out, quint32(bytes.size()), 4);
    return out;
}

std::vector<ReleaseRow> readRows(const QString& release) {
    SQLite::Database db = openRelease(release);
    SQLite::Statement query(db, "SELECT id, parent, name, content, tableofcontents FROM objects "
                                "ORDER BY id");
    std::vector<ReleaseRow> rows;
    // Rows come back in id order. A NULL parent becomes an empty optional, which marks a top-level
    // row.
    while (query.executeStep()) {
        std::optional<qint64> parent;
        if (!query.getColumn(1).isNull())
            parent = query.getColumn(1).getInt64();
        rows.push_back({query.getColumn(0).getInt64(), parent,
                        QString::fromUtf8(query.getColumn(2).getText()),
                        QString::fromUtf8(query.getColumn(3).getText()),
                        QString::fromUtf8(query.getColumn(4).getText())});
    }
    return rows;
}

const ReleaseRow& rowNamed(const std::vector<ReleaseRow>& rows, const QString& name) {
    // Returns the first row with that name; later rows with the same name are never reached.
    for (const ReleaseRow& row : rows)
        if (row.name == name)
            return row;
    qFatal("no row named %s", qPrintable(name));
}

std::vector<DocumentationObjectPtr> loadTree(const QString& release) {
    std::optional<ReleaseTree> tree =
        readReleaseTree(ReleasePages::open(release), [] { return false; });
    if (!tree)
        qFatal("the release %s does not load", qPrintable(release));
    return std::move(tree->roots);
}

QStringList treeLines(const std::vector<DocumentationObjectPtr>& nodes, int depth) {
    QStringList lines;
    for (const auto& node : nodes) {
        // Pre-order walk: each node's line comes before its children's lines. A node at depth 2
        // gets four leading spaces.
        lines << QString(depth * 2, QLatin1Char(' ')) + node->Name;
        lines += treeLines(node->Children, depth + 1);
    }
    return lines;
}

} // namespace PublishFixtures
