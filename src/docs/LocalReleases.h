#pragma once

#include <QString>
#include <QStringList>

// The releases on this computer: the folder "versions" in the application's data folder, and
// which of its files are releases. Here, below the catalogue and the browser, so both find the
// same folder and take the same files for releases.
namespace LocalReleases {

// The folder "versions" inside the per-application folder `applicationFolder` (not created).
QString versionsFolder(const QString& applicationFolder);
// The same for an application identifier, inside the user's data folder.
QString versionsFolderFor(const QString& applicationIdentifier);

// Whether the name has the extension of a release database, in any letter case.
bool hasReleaseExtension(const QString& name);
// Whether a file of that name in the folder is a release: a release's extension, and not one
// of the program's own hidden (".") or set-aside ("_") files.
bool isReleaseName(const QString& name);
// The release files in `folder`, absolute, in the order of their names (letter case ignored).
// Only plain files (or links to them) are releases, never folders, pipes or devices; a folder
// that is not there has none.
QStringList releaseFiles(const QString& folder);

// How a release is called where it is listed beside others: its file name up to the first ".",
// as its window's title names it.
QString releaseName(const QString& file);

} // namespace LocalReleases
