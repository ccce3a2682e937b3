#pragma once

#include <QString>
#include <QStringList>

// `lorebook-publish import`: a folder of documentation becomes one release database.
struct ImportReport {
    int pages = 0;
    int categories = 0;
    // Files that looked like pages but could not be taken, each named in a message.
    int skipped = 0;
    QStringList messages;
};

// Reads the tree under `folder` and writes the release to `output`, which is replaced only
// once the new release is complete. Unreadable pages are skipped and reported; throws
// IOError or DatabaseError (Errors.h) when the folder cannot be read or the release written.
ImportReport importRelease(const QString& folder, const QString& output);

// What `import` prints at its end, e.g. "Imported 12 pages in 3 categories; skipped 1 file."
QString importSummary(const ImportReport& report);
