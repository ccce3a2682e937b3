/*
 * Reads the chapter trees of Devhelp books into BookChapter trees whose links are resolved to
 * local paths, and finds the folder that the chapter pages share. read loads each book through
 * IndexSymbolReader, parses it with DevhelpBook and resolves every link against the book's link
 * folder. A book that cannot be read or parsed becomes a line in problems and is skipped. One book
 * is flattened into top entries; several books are kept as marked entries. sharedFolder then uses
 * read's chapters and firstPages, narrowing a common folder prefix as it goes.
 */
#include "BookChapters.h"

#include "DevhelpBook.h"
#include "IndexSymbols.h"
#include "PageJob.h"
#include "TreeIndexes.h"

#include <QDir>
#include <QFileInfo>

#include <variant>

namespace BookChapterReader {

namespace {

BookChapter chapterOf(const QString& name, const QString& link, const QString& folder) {
    // A link that localReference does not resolve leaves the path empty.
    const std::optional<LocalReference> reference = localReference(folder, link);
    return {name, reference ? reference->path : QString(), {}};
}

// Recurses once per nesting level, so each chapter keeps its children.
std::vector<BookChapter> chaptersOf(const std::vector<DevhelpBook::Chapter>& chapters,
                                    const QString& folder) {
    std::vector<BookChapter> read;
    read.reserve(chapters.size());
    for (const DevhelpBook::Chapter& chapter : chapters) {
        BookChapter made = chapterOf(chapter.name, chapter.link, folder);
        made.children = chaptersOf(chapter.children, folder);
        read.push_back(std::move(made));
    }
    return read;
}

void addFolders(const std::vector<BookChapter>& chapters, const QString& root,
                const QStringList& firstPages, std::optional<QStringList>& shared) {
    for (const BookChapter& chapter : chapters) {
        // The trailing slash keeps a root "/a/b" from matching "/a/bc/x.html". The books' first
        // pages are left out of the count.
        if (chapter.path.startsWith(root + QLatin1Char('/')) &&
            !firstPages.contains(chapter.path)) {
            // The path becomes relative and is split, and its file name is dropped. For example,
            // "en/cpp/io.html" gives ["en", "cpp"].
            QStringList folder = QDir(root).relativeFilePath(chapter.path).split(QLatin1Char('/'));
            folder.removeLast();
            if (!shared) {
                shared = folder;
            } else {
                // Keeps the common leading part. ["en", "cpp"] met with ["en", "c"] leaves ["en"].
                // A page lying directly in root empties the shared folder for good.
                qsizetype same = 0;
                while (same < shared->size() && same < folder.size() &&
                       shared->at(same) == folder.at(same))
                    ++same;
                *shared = shared->mid(0, same);
            }
        }
        // Children are visited even when their parent chapter did not count.
        addFolders(chapter.children, root, firstPages, shared);
    }
}

} // namespace

BookChapters read(const QStringList& books, const QString& root, const SourceFile::Folder& tree) {
    BookChapters found;
    std::vector<BookChapter> perBook;
    for (const QString& file : books) {
        const std::variant<QByteArray, QString> bytes =
            IndexSymbolReader::readIndexFile(file, root, tree);
        // A failure to read the file and a failure to parse it both end up as a QString problem.
        std::variant<DevhelpBook, QString> book =
            std::holds_alternative<QByteArray>(bytes)
                ? DevhelpBook::read(std::get<QByteArray>(bytes))
                : std::variant<DevhelpBook, QString>(std::get<QString>(bytes));
        if (const QString* problem = std::get_if<QString>(&book)) {
            found.problems << QStringLiteral("The Devhelp book %1 %2; its chapters are not used.")
                                  .arg(file, *problem);
            continue;
        }
        const DevhelpBook& read = std::get<DevhelpBook>(book);
        const QString folder = TreeIndexes::bookLinkFolder(read.base(), file, root);
        BookChapter whole = chapterOf(read.title(), read.link(), folder);
        found.firstPages << whole.path;
        whole.children = chaptersOf(read.chapters(), folder);
        perBook.push_back(std::move(whole));
    }
    if (perBook.size() == 1) {
        // The book's first page leads, as the book's own front page does in a viewer of books.
        BookChapter& only = perBook.front();
        // The lone book's first page becomes a childless entry, and its chapters follow it at the
        // same level.
        found.chapters.push_back({only.name, only.path, {}});
        for (BookChapter& chapter : only.children)
            found.chapters.push_back(std::move(chapter));
    } else {
        for (BookChapter& book : perBook)
            book.book = true;
        found.chapters = std::move(perBook);
    }
    return found;
}

QString sharedFolder(const BookChapters& books, const QString& root) {
    std::optional<QStringList> shared;
    addFolders(books.chapters, root, books.firstPages, shared);
    // When no chapter counted, the result is empty, the same as for the whole tree.
    return shared ? shared->join(QLatin1Char('/')) : QString();
}

} // namespace BookChapterReader
