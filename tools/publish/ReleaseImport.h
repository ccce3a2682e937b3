#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// `lorebook-publish import`: a folder of documentation becomes one release database.
struct ImportReport {
    int pages = 0;
    int categories = 0;
    // Page files that could not be taken: unreadable, a link out of the folder, a name that
    // is not UTF-8.
    int skipped = 0;
    // Pages that are the generator's machinery rather than documentation (indexes of all
    // names, search pages, empty pages nothing links to), and machinery folders.
    int notDocumentation = 0;
    int machineryFolders = 0;
    // HTML pages left out for the Markdown beside them, from which they were made.
    int otherForms = 0;
    // Links to pages that are not in the release, left as text.
    int unresolvedLinks = 0;
    // Pictures and frames that could not be embedded, left out.
    int picturesLeftOut = 0;
    // Blocks taken out of pages as the site's furniture, learned from the tree.
    int furnitureTakenOut = 0;
    // How many of the pages have names of their own; when fewer than nine in ten do, the
    // names most shared with their counts ("\"CSS nodes\" (43 pages)").
    int distinctNames = 0;
    QStringList sharedNames;
    // Code blocks too long to colour in reasonable time, shown plain.
    int plainCode = 0;
    // Names indexed for the look-up by name, and what they were read from ("objects.inv",
    // "Doxygen member documentation").
    int symbols = 0;
    QString symbolSource;
    // What the maker must know: files skipped, anything outside the folder, bounds reached.
    QStringList messages;
    // One line for every page left out, link left as text and picture left out, and examples
    // of the furniture taken out.
    QStringList details;
};

struct ImportOptions {
    // Where Devhelp books of the system lie (TreeIndexes::systemBookFolders()): a book there
    // whose base is the folder gives its names. None by default: the tree alone decides.
    QStringList devhelpBookFolders;
    // Set by importRelease when it is given a Devhelp book: that book alone gives the
    // release's structure and names, and its pages are those of the folder its chapters share.
    QString book;
    // Runs once the folder's files are listed and before any is read: what may change the
    // folder meanwhile (someone else writing into it) is played there by the tests.
    std::function<void()> afterScan;
};

// Reads the tree under `folder` and writes the release to `output`, which is replaced only
// once the new release is complete. `folder` may also be a Devhelp book ("gtk4.devhelp2"): the
// tree is then the folder its `base` names, or the one it lies in. Unreadable pages are
// skipped and reported; throws IOError or DatabaseError (Errors.h) when the folder or book
// cannot be read or the release written.
ImportReport importRelease(const QString& folder, const QString& output,
                           const ImportOptions& options = {});

// What `import` prints at its end, e.g. "Imported 12 pages in 3 categories; skipped 1 file."
QString importSummary(const ImportReport& report);
