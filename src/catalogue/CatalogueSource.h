#pragma once

#include "CatalogueMerge.h"
#include "VersionsFolder.h"

#include <functional>

// Where the catalogue window's rows come from: the maker's catalogue on the update server,
// merged with the releases already in the versions folder (mergeCatalogue).
class CatalogueSource {
public:
    explicit CatalogueSource(VersionsFolder versions);

    // The catalogue's address on the update server.
    static QString catalogueUrl();

    // Fetches the catalogue and merges it with the versions folder. It waits for the answer
    // while the event loop keeps running, so the windows keep painting and a wheel keeps
    // turning. A server that does not answer in time, or answers with anything but a catalogue,
    // lists the releases on disk only; why is logged, never shown.
    //
    // What an interrupted run left in the folder is cleared on the way, unless `runInProgress`
    // says a download run is using it. It is asked once the answer is in: events go on while
    // the catalogue is awaited.
    CatalogueListing load(const std::function<bool()>& runInProgress) const;

private:
    VersionsFolder mVersions;
};
