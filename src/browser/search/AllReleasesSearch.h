#pragma once

#include "DocumentationObject.h"
#include "ReleaseShelf.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// One search over several releases: the release of the window, and the release files of the
// versions folder, opened from the shelf on first use. Each release is searched as on its own
// (ReleaseSearch), and the hits of all of them are ranked by their scores as one list. A
// release that cannot be opened or read is left out, and said so.
namespace AllReleasesSearch {

struct Release {
    // The file, as the shelf keeps it.
    QString path;
    // How the rows name it (LocalReleases::releaseName).
    QString name;
    // Holds the tree for as long as the hits are used.
    std::shared_ptr<const ShelvedRelease> tree;
};

struct Hit {
    DocumentationObjectPtr node;
    qint64 score = 0;
    // Index into Outcome::releases; 0 is the release searched from.
    std::size_t release = 0;
};

struct Skipped {
    QString name;
    // Why, in words for the user.
    QString reason;
};

struct Outcome {
    std::vector<Release> releases;
    // Highest score first; equal scores keep the release searched from first, then the others
    // in the order given, each in its tree order.
    std::vector<Hit> hits;
    // In the order given.
    std::vector<Skipped> skipped;
};

// Searches `current` (already loaded; none when it has no tree yet) and every file of
// `otherFiles` that is not the current release, spread over the processor's threads.
Outcome run(const QString& query, const std::shared_ptr<const ShelvedRelease>& current,
            const QStringList& otherFiles, ReleaseShelf& shelf);

} // namespace AllReleasesSearch
