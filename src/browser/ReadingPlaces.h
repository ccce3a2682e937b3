#pragma once

#include <QString>

#include <optional>
#include <vector>

class TesselSettings;

// Where the reader left off in each release: the node last shown and the section it was
// scrolled to, for each tab of its window and which tab was in front, kept in the settings
// store under the release's file name, so a release opens again where it was left whichever
// folder it is opened from.
namespace ReadingPlaces {

struct Place {
    qint64 node = -1;
    // The section's anchor id; empty for the top of the page.
    QString section;
};

// The tabs of a window on the release: each one's place, and which was in front.
struct Tabs {
    std::vector<Place> places;
    int current = 0;
};

// The settings key of a release file: "viewer.lastPlace." and the file's name.
QString settingKey(const QString& releaseFile);
// The place of the tab in front stored for the release; nothing when none is stored or the
// stored text is broken.
std::optional<Place> load(TesselSettings& settings, const QString& releaseFile);
// Makes `place` the place of the tab in front, the other tabs kept.
void save(TesselSettings& settings, const QString& releaseFile, const Place& place);
// The tabs stored for the release. A value stored with one place only (as before a window had
// tabs) is one tab; a broken tab of a list is left out. Nothing when no place is stored.
std::optional<Tabs> loadTabs(TesselSettings& settings, const QString& releaseFile);
// Stores the tabs (none: one tab at home); the place in front is also kept as the one place,
// which load() and an older program read.
void saveTabs(TesselSettings& settings, const QString& releaseFile, const Tabs& tabs);

} // namespace ReadingPlaces
