#pragma once

#include "DocumentationObject.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Small files for the publisher's tests, and readers of what it writes.
namespace PublishFixtures {

// Writes `bytes` to root/relativePath, making the folders on the way.
void writeFile(const QString& root, const QString& relativePath, const QByteArray& bytes);

// Starts the built command `lorebook-publish` with the arguments and waits until it has printed
// its first line or ended; `output` holds what it printed by then. False when it did not start
// or printed nothing in time.
[[nodiscard]] bool startPublishCommand(QProcess& process, const QStringList& arguments,
                                       QByteArray& output);

// The bytes as a gzip file (stored, not compressed: what matters is the container).
QByteArray gzipped(const QByteArray& bytes);

struct ReleaseRow {
    qint64 id = 0;
    std::optional<qint64> parent;
    QString name;
    QString content;
    QString sections;
};

std::vector<ReleaseRow> readRows(const QString& release);
// The row of that name; the test fails hard when there is none.
const ReleaseRow& rowNamed(const std::vector<ReleaseRow>& rows, const QString& name);

// The release's tree as the viewer's loader reads it.
std::vector<DocumentationObjectPtr> loadTree(const QString& release);
// One line per node, indented two spaces per level.
QStringList treeLines(const std::vector<DocumentationObjectPtr>& nodes, int depth = 0);

} // namespace PublishFixtures
