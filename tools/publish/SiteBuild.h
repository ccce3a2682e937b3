#pragma once

#include <QString>
#include <QStringList>

// `lorebook-publish build`: writes the static update site for a manifest (SiteManifest.h)
// into `site`:
//   updater/lorebook/databases/releases.json   the release catalogue
//   updater/lorebook/databases/NAME.zip        one archive per release
//   updater/lorebook/applications.xml          the version feed ("application")
//   updater/lorebook/beta/applications.xml     the beta feed ("beta"), when given
//   updater/lorebook/downloads/NAME            installers the manifest gives as files
// Addresses in the catalogue and the feed start with `baseUrl`. The same inputs give the
// same bytes. Everything is checked before anything is written; a problem throws
// InvalidArgumentError listing every problem found, one per line.
struct SiteBuildReport {
    int releases = 0;
    QStringList files; // relative to the site, in the order written
};

SiteBuildReport buildSite(const QString& manifestPath, const QString& site, const QString& baseUrl);

// A name the viewer can store and list: a plain file name that is not hidden ("." or "_"
// first, which the viewer's own listing skips) and ends in ".sqlite".
QString releaseFilenameProblem(const QString& filename);
