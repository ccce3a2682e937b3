#include "TreeIndexes.h"

#include "DevhelpBook.h"
#include "SourceFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <variant>

namespace TreeIndexes {

namespace {

// A book is a few megabytes at most (the C++ reference's is 1.2 MB).
constexpr qint64 MaxBookBytes = 64 * 1024 * 1024;
// Deeper than any documentation tree; keeps a walk of a strange one bounded.
constexpr int MaxDepth = 32;

bool isTagFile(const QString& name) {
    return name.endsWith(QLatin1String(".tag"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".tag.xml"), Qt::CaseInsensitive);
}

bool isInside(const QString& path, const QString& root) {
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

void walk(const QString& folder, int depth, TreeIndexFiles& found) {
    if (depth > MaxDepth)
        return;
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // The tree's links are not followed: what they lead to is read where it lies, if in
        // the tree at all.
        if (entry.isSymLink())
            continue;
        const QString name = entry.fileName();
        if (entry.isDir()) {
            // Version control and a generator's own files (_static, _sources) hold no index.
            if (!name.startsWith(QLatin1Char('.')) && !name.startsWith(QLatin1Char('_')))
                walk(entry.filePath(), depth + 1, found);
            continue;
        }
        if (!entry.isFile())
            continue;
        if (name == QLatin1String("objects.inv"))
            found.inventories << entry.filePath();
        else if (isBookFile(name))
            found.devhelpBooks << entry.filePath();
        else if (isTagFile(name))
            found.tagFiles << entry.filePath();
    }
}

} // namespace

bool isBookFile(const QString& name) {
    for (const char* suffix : {".devhelp2", ".devhelp2.gz", ".devhelp", ".devhelp.gz"})
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    return false;
}

QString bookLinkFolder(const QString& base, const QString& bookFile, const QString& root) {
    const QString bookFolder = QFileInfo(bookFile).absolutePath();
    return !base.isEmpty() && bookDocuments(base, bookFolder, root)
               ? QFileInfo(QDir(bookFolder).filePath(base)).canonicalFilePath()
               : bookFolder;
}

QStringList systemBookFolders() {
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                     QStringLiteral("devhelp/books"),
                                     QStandardPaths::LocateDirectory);
}

bool bookDocuments(const QString& base, const QString& bookFolder, const QString& root) {
    const QString documented =
        QFileInfo(base.isEmpty() ? bookFolder : QDir(bookFolder).filePath(base))
            .canonicalFilePath();
    // A book of a larger tree names this one's pages too (the C++ reference's books document
    // both of its halves).
    return !documented.isEmpty() && (isInside(documented, root) || isInside(root, documented));
}

TreeIndexFiles find(const QString& root, const QStringList& bookFolders) {
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    TreeIndexFiles found;
    if (canonicalRoot.isEmpty())
        return found;
    walk(canonicalRoot, 0, found);

    // The system's books, one folder each: those of other manuals are read only as far as
    // their head, and only the few that name this tree are taken.
    QSet<QString> known;
    for (const QString& book : std::as_const(found.devhelpBooks))
        known.insert(QFileInfo(book).canonicalFilePath());
    for (const QString& folder : bookFolders) {
        const QFileInfoList books = QDir(folder).entryInfoList(
            QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable, QDir::Name);
        for (const QFileInfo& bookFolder : books) {
            // A book's folder may be its manual's own, thousands of pages: only the books'
            // names are looked at.
            QDirIterator files(bookFolder.filePath(), QDir::Files);
            while (files.hasNext()) {
                files.next();
                if (!isBookFile(files.fileName()))
                    continue;
                const QFileInfo file = files.fileInfo();
                const QString canonical = file.canonicalFilePath();
                if (known.contains(canonical))
                    continue;
                known.insert(canonical);
                const std::variant<QByteArray, QString> bytes =
                    SourceFile::readBesideTree(canonical, MaxBookBytes);
                if (!std::holds_alternative<QByteArray>(bytes))
                    continue;
                const std::variant<DevhelpBook, QString> book =
                    DevhelpBook::readHead(std::get<QByteArray>(bytes));
                if (const DevhelpBook* read = std::get_if<DevhelpBook>(&book);
                    read &&
                    bookDocuments(read->base(), QFileInfo(canonical).absolutePath(), canonicalRoot))
                    found.devhelpBooks << canonical;
            }
        }
    }
    return found;
}

} // namespace TreeIndexes
