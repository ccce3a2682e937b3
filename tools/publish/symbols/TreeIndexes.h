#pragma once

#include <QString>
#include <QStringList>

// The indexes a documentation tree ships beside its pages: Sphinx inventories, Devhelp books
// and Doxygen tag files. They lie in the tree, or, for Devhelp books, in the system's book
// folders (Debian's /usr/share/devhelp/books), pointing at the tree by their `base`.
struct TreeIndexFiles {
    // Absolute paths, each file once, in the order the tree lists them.
    QStringList inventories;
    QStringList devhelpBooks;
    QStringList tagFiles;
};

namespace TreeIndexes {

// The folders where the system keeps Devhelp books: "devhelp/books" under every data folder.
QStringList systemBookFolders();

// The index files of the tree under `root`: those in it (not in its machinery folders, links
// not followed), and the books under `bookFolders` whose base is the tree, a folder in it or a
// folder it lies in.
TreeIndexFiles find(const QString& root, const QStringList& bookFolders);

// Whether the file's name is a Devhelp book's: ".devhelp2", ".devhelp", each also ".gz".
bool isBookFile(const QString& name);

// The folder a book's links are relative to: the one its `base` names when that is the tree,
// a folder in it or a folder it lies in; otherwise (a book copied with its pages) the folder
// the book lies in. `root` canonical.
QString bookLinkFolder(const QString& base, const QString& bookFile, const QString& root);

// Whether a book lying in `bookFolder` with that `base` attribute documents the tree, or part
// of it.
bool bookDocuments(const QString& base, const QString& bookFolder, const QString& root);

} // namespace TreeIndexes
