#pragma once

#include "SourceFile.h"

#include <QString>
#include <QStringList>

#include <vector>

// The tables of contents a tree ships in files of their own: the chapters of the Devhelp books
// that document it. (DocBook's lies on the book's front page: TreeShape::bookOutline.)
struct BookChapter {
    QString name;
    // The file it leads to, absolute and clean, without its fragment; empty when it leads to
    // another site.
    QString path;
    std::vector<BookChapter> children;
    // A whole book among several (BookChapterReader::read).
    bool book = false;
};

struct BookChapters {
    std::vector<BookChapter> chapters;
    // The books' first pages (the C++ half's "en/cpp.html").
    QStringList firstPages;
    // Books that could not be read, and why.
    QStringList problems;
};

namespace BookChapterReader {

// The chapters of `books` (TreeIndexFiles::devhelpBooks). One book's first page and its
// chapters are the top entries; of several books, each is an entry of its own (its title, its first
// page, marked as a book) with its chapters below it, until their order is known. `root` is the
// tree (canonical) and `tree` the import's handle on it.
BookChapters read(const QStringList& books, const QString& root, const SourceFile::Folder& tree);

// The folder, relative to `root`, that every chapter's page but the books' first pages lies in
// ("en/cpp"); empty when that is the whole tree.
QString sharedFolder(const BookChapters& books, const QString& root);

} // namespace BookChapterReader
