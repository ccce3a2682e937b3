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
    // What the maker must know: files skipped, anything outside the folder, bounds reached.
    QStringList messages;
    // One line for every page left out, link left as text and picture left out, and examples
    // of the furniture taken out.
    QStringList details;
};

// Reads the tree under `folder` and writes the release to `output`, which is replaced only
// once the new release is complete. Unreadable pages are skipped and reported; throws
// IOError or DatabaseError (Errors.h) when the folder cannot be read or the release written.
// `afterScan` runs once the folder's files are listed and before any is read: what may change
// the folder meanwhile (someone else writing into it) is played there.
ImportReport importRelease(const QString& folder, const QString& output,
                           const std::function<void()>& afterScan = {});

// What `import` prints at its end, e.g. "Imported 12 pages in 3 categories; skipped 1 file."
QString importSummary(const ImportReport& report);
