#pragma once

#include "SourceFile.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The documentation folder as the importer finds it: its pages (".html", ".htm" and ".md"
// files, also compressed as ".gz"), in the order their names give. Folders whose names begin
// with "." or "_" are the tree's own machinery (version control, a generator's "_static" and
// "_sources"): their pictures are still embedded where a page uses them, but they hold no
// pages. A file whose name begins with "_" is a page like any other.
struct SourcePage {
    // Absolute, with links resolved, so two spellings of one file meet in one page.
    QString path;
    // Inside the documentation folder, as found: "library/_thread.html".
    QString relativePath;
    // The folder it lies in, relative; empty at the top.
    QString folder;
    // "index.html" or "index.md": the page of its folder.
    bool index = false;
    // Other files of the folder that are this page in another form (the HTML made from a
    // Markdown page), relative like relativePath: links to them lead here.
    QStringList otherForms = {};
    // The file the scan found: the one that is read, or the page is skipped.
    std::optional<SourceFile::Identity> identity = {};
};

struct SourceScan {
    // Folder by folder: each folder's entries in the order listsBefore gives, a folder's
    // pages where the folder stands.
    std::vector<SourcePage> pages;
    // Page files not taken, each with the reason: a link out of the folder, a name that is
    // not UTF-8.
    QStringList skipped;
    // Folders left out as machinery, second forms of pages, and links to what is read where
    // it lies, each with the reason.
    QStringList leftOut;
    int machineryFolders = 0;
    int otherForms = 0;
    // The size of every file in the folder, pictures included.
    qint64 bytes = 0;
};

namespace SourceTree {

bool isPageFile(const QString& fileName);
bool isMarkdownFile(const QString& fileName);
bool isCompressed(const QString& fileName);

// "01-Getting started.md" -> "Getting started"; "notes.md" -> "notes". The prefix is digits
// followed by "-", "_", "." or a space.
QString titleFromFileName(const QString& fileName, bool isFolder);

// A folder's name as a reader would write it: "prop_tgt" -> "Prop tgt",
// "02-first-steps" -> "First steps". Names with spaces or capitals are kept as they are.
QString readableFolderName(const QString& folderName);

// Sorts names the way the tree lists them: those with an order prefix first, by its number,
// then the rest; ties by name, ignoring letter case first.
bool listsBefore(const QString& left, const QString& right);

// The pages under `root`. Links are not followed: one that leads out of `root` is refused,
// one that stays inside names what is read where it lies.
SourceScan scan(const QString& root);

} // namespace SourceTree
