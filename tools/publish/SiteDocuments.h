#pragma once

#include "SiteManifest.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The two documents the viewer reads from the site, as text: the release catalogue and the
// version feed. Pure, so the tests read them back without writing a site.
namespace SiteDocuments {

struct CatalogueVersion {
    QString number;
    QString date;
    QString filename;
    QString url;
};
struct CatalogueProduct {
    QString name;
    std::vector<CatalogueVersion> versions;
};

// A JSON array of products, each with "name" and "versions" ("number", "date", "filename",
// "url"), in the order given.
QByteArray catalogueJson(const std::vector<CatalogueProduct>& products);

// The addresses and checksums the feed announces for one application entry.
struct FeedDownloads {
    QString linuxUrl;
    QString linuxSha256;
    QString macUrl;
    QString macSha256;
};

// "Applications" with one "Application" entry named by AppName: its version numbers, the
// downloads given and the change notes.
QByteArray feedXml(const ManifestApplication& application, const FeedDownloads& downloads);

} // namespace SiteDocuments
