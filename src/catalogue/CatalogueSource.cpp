#include "CatalogueSource.h"

#include "CatalogueLog.h"
#include "Errors.h"
#include "HttpGet.h"
#include "ServerAddress.h"

#include <QUrl>

#include <chrono>

Q_LOGGING_CATEGORY(lcCatalogue, "lorebook.catalogue")

namespace {

// The catalogue is small: a server that has not answered in this time is treated as absent.
constexpr std::chrono::seconds catalogueWait{10};

} // namespace

CatalogueSource::CatalogueSource(VersionsFolder versions) : mVersions(std::move(versions)) {}

QString CatalogueSource::catalogueUrl() {
    return updateServerBaseUrl() + QStringLiteral("/updater/lorebook/databases/releases.json");
}

CatalogueListing CatalogueSource::load(const std::function<bool()>& runInProgress) const {
    HttpResponse answer;
    try {
        answer = blockingGet(QUrl(catalogueUrl()), catalogueWait);
    } catch (const NetworkError& failure) {
        // No catalogue: the releases on disk are still listed.
        qCInfo(lcCatalogue).noquote() << "No catalogue:" << failure.message();
        answer = {};
    }

    if (!runInProgress())
        mVersions.removeLeftovers();
    CatalogueListing listing = mergeCatalogue(answer.status, answer.body, mVersions.entries());
    for (const QString& problem : listing.problems)
        qCWarning(lcCatalogue).noquote() << problem;
    return listing;
}
