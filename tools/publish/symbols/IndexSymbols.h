#pragma once

#include "SourceFile.h"
#include "TreeIndexes.h"

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

// A name an index file gives, with the file it is documented in.
struct IndexSymbol {
    QString name;
    QString kind;
    // Absolute and clean, as the tree's pages are found by.
    QString path;
    // The element id on that page, decoded; empty for the page's top.
    QString anchor;
};

struct IndexSymbols {
    std::vector<IndexSymbol> symbols;
    // What they were read from, for the import summary: "objects.inv", "2 Devhelp books".
    QString source;
    // Index files that could not be read, and why.
    QStringList problems;
};

namespace IndexSymbolReader {

// Each index file is bounded like a page.
inline constexpr qint64 MaxIndexBytes = 64 * 1024 * 1024;

// An index file's bytes: a file of the tree is read as its pages are, through the tree's own
// handle (`root` canonical); a book of the system's from its own folder.
std::variant<QByteArray, QString> readIndexFile(const QString& file, const QString& root,
                                                const SourceFile::Folder& tree);

// The names of the tree's indexes. The kinds of index describe the same tree, so the first
// that yields names is taken and the others are not read: Sphinx inventories (the most exact),
// then Doxygen tag files, then Devhelp books (whose older form lists index words, not names).
// `tree` is the import's handle on `root`: the tree's own index files are read through it.
IndexSymbols read(const TreeIndexFiles& files, const QString& root, const SourceFile::Folder& tree);

} // namespace IndexSymbolReader
