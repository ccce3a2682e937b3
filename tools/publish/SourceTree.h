#pragma once

#include <QString>

#include <vector>

// The documentation folder as the importer sees it: folders that hold pages, and the pages
// (".html" and ".md" files), in the order their names give. Names beginning with "." or "_"
// are the tree's own machinery (version control, a generator's "_static" and "_sources"
// folders): their images are still inlined where a page uses them, but they hold no pages.
struct SourceEntry {
    enum class Kind { Folder, Page };

    Kind kind = Kind::Page;
    // Absolute, with links resolved, so two spellings of one file meet in one entry.
    QString path;
    // The title when the page gives none: the name without its order prefix and extension.
    QString fallbackTitle;
    // For a folder: its "index.html" or "index.md", whose page becomes the folder's own page.
    QString indexPage;
    // Given in depth-first order from 1, the order the release stores its rows in.
    qint64 id = 0;
    std::vector<SourceEntry> children;
};

namespace SourceTree {

bool isPageFile(const QString& fileName);

// "01-Getting started.md" -> "Getting started"; "notes.md" -> "notes". The prefix is digits
// followed by "-", "_", "." or a space.
QString titleFromFileName(const QString& fileName, bool isFolder);

// Sorts names the way the tree lists them: those with an order prefix first, by its number,
// then the rest; ties by name, ignoring letter case first.
bool listsBefore(const QString& left, const QString& right);

// The entries under `root` (root itself is not one). Folders without a page anywhere below
// them are left out, and a folder met twice through links is read once.
std::vector<SourceEntry> scan(const QString& root);

// Numbers the entries depth-first from 1 and returns the count.
qint64 assignIds(std::vector<SourceEntry>& entries);

} // namespace SourceTree
