#pragma once

#include <QString>

#include <optional>

class TesselSettings;

// Where the reader left off in each release: the node last shown and the section it was
// scrolled to, kept in the settings store under the release's file name, so a release opens
// again where it was left whichever folder it is opened from.
namespace ReadingPlaces {

struct Place {
    qint64 node = -1;
    // The section's anchor id; empty for the top of the page.
    QString section;
};

// The settings key of a release file: "viewer.lastPlace." and the file's name.
QString settingKey(const QString& releaseFile);
// The place stored for the release; nothing when none is stored or the stored text is broken.
std::optional<Place> load(TesselSettings& settings, const QString& releaseFile);
void save(TesselSettings& settings, const QString& releaseFile, const Place& place);

} // namespace ReadingPlaces
