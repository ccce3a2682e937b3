#pragma once

#include <QString>

#include <optional>
#include <vector>

// What `lorebook-publish build` publishes, read from a small JSON file:
//
//   {
//     "products": [
//       {"name": "Lorebook User Guide",
//        "versions": [{"number": "1.0", "date": "2026-12-01",
//                      "release": "guide.sqlite", "filename": "LorebookUserGuide-1.0.sqlite"}]}
//     ],
//     "application": {"name": "Tesselware Documentation Viewer",
//                     "major": 1, "minor": 0, "bug": 2, "build": 16, "changes": "...",
//                     "linux": {"file": "lorebook_1.0.2_amd64.deb"},
//                     "osx": {"url": "https://...", "sha256": "..."}},
//     "beta": { same form as "application" }
//   }
//
// "release" and "file" are paths relative to the manifest; "filename" is the name the viewer
// stores the release under and defaults to the release file's name.
struct ManifestVersion {
    QString number;
    QString date;
    QString releaseFile; // absolute
    QString filename;
};

struct ManifestProduct {
    QString name;
    std::vector<ManifestVersion> versions;
};

// An installer is either a file the site carries or an address elsewhere with its checksum.
struct ManifestInstaller {
    QString file; // absolute; empty when `url` is given
    QString url;
    QString sha256;
};

struct ManifestApplication {
    QString name;
    qint64 major = 0;
    qint64 minor = 0;
    qint64 bug = 0;
    qint64 build = 0;
    QString changes;
    std::optional<ManifestInstaller> linuxInstaller;
    std::optional<ManifestInstaller> macInstaller;
};

struct SiteManifest {
    std::vector<ManifestProduct> products;
    std::optional<ManifestApplication> application;
    std::optional<ManifestApplication> beta;
};

// Reads the manifest. Throws InvalidArgumentError naming the place of the first problem, or
// IOError when the file cannot be read.
SiteManifest readManifest(const QString& path);
