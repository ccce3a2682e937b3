#include "SourceTree.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

const QRegularExpression& orderPrefix() {
    static const QRegularExpression prefix(QStringLiteral("^(\\d+)[-_. ]+"));
    return prefix;
}

std::optional<qulonglong> orderNumber(const QString& name) {
    const QRegularExpressionMatch match = orderPrefix().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qulonglong number = match.captured(1).toULongLong(&ok);
    return ok ? std::optional<qulonglong>(number) : std::nullopt;
}

bool isIndexPage(const QString& fileName) {
    const QString lower = fileName.toLower();
    return lower == QLatin1String("index.html") || lower == QLatin1String("index.md");
}

bool isMachineryName(const QString& name) {
    return name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('_'));
}

// Reads one folder. `seen` holds the folders already read, so a link back up the tree cannot
// make the scan endless.
std::vector<SourceEntry> scanFolder(const QString& folder, QSet<QString>& seen,
                                    QString* indexPage) {
    std::vector<SourceEntry> entries;
    QDir dir(folder);
    QStringList names = dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot |
                                      QDir::Hidden | QDir::Readable);
    std::sort(names.begin(), names.end(), SourceTree::listsBefore);
    for (const QString& name : names) {
        if (isMachineryName(name))
            continue;
        const QFileInfo info(dir.filePath(name));
        const QString path = info.canonicalFilePath();
        if (path.isEmpty())
            continue; // a dangling link
        if (info.isDir()) {
            if (seen.contains(path))
                continue;
            seen.insert(path);
            SourceEntry entry;
            entry.kind = SourceEntry::Kind::Folder;
            entry.path = path;
            entry.fallbackTitle = SourceTree::titleFromFileName(name, true);
            entry.children = scanFolder(path, seen, &entry.indexPage);
            if (!entry.children.empty() || !entry.indexPage.isEmpty())
                entries.push_back(std::move(entry));
        } else if (info.isFile() && SourceTree::isPageFile(name)) {
            if (indexPage && isIndexPage(name) && indexPage->isEmpty()) {
                *indexPage = path;
                continue;
            }
            SourceEntry entry;
            entry.path = path;
            entry.fallbackTitle = SourceTree::titleFromFileName(name, false);
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

qint64 numberFrom(std::vector<SourceEntry>& entries, qint64 next) {
    for (SourceEntry& entry : entries) {
        entry.id = next++;
        next = numberFrom(entry.children, next);
    }
    return next;
}

} // namespace

namespace SourceTree {

bool isPageFile(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("md");
}

QString titleFromFileName(const QString& fileName, bool isFolder) {
    QString title = isFolder ? fileName : QFileInfo(fileName).completeBaseName();
    const QRegularExpressionMatch match = orderPrefix().match(title);
    if (match.hasMatch() && match.capturedLength() < title.size())
        title.remove(0, match.capturedLength());
    return title;
}

bool listsBefore(const QString& left, const QString& right) {
    const std::optional<qulonglong> leftNumber = orderNumber(left);
    const std::optional<qulonglong> rightNumber = orderNumber(right);
    if (leftNumber.has_value() != rightNumber.has_value())
        return leftNumber.has_value();
    if (leftNumber && *leftNumber != *rightNumber)
        return *leftNumber < *rightNumber;
    const int folded = left.compare(right, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : left < right;
}

std::vector<SourceEntry> scan(const QString& root) {
    const QString start = QFileInfo(root).canonicalFilePath();
    QSet<QString> seen{start};
    // An index page at the top is a page like any other: the release has no node for the
    // folder itself.
    return scanFolder(start, seen, nullptr);
}

qint64 assignIds(std::vector<SourceEntry>& entries) {
    return numberFrom(entries, 1) - 1;
}

} // namespace SourceTree
