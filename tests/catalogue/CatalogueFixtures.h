#pragma once

#include "ZipFixtures.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// What the catalogue tests serve and look at: catalogues, releases, archives, and what a
// folder holds.
namespace CatalogueFixtures {

// The catalogue's path on the update server.
inline const QString cataloguePath = QStringLiteral("/updater/lorebook/databases/releases.json");

struct Release {
    QString number;
    QString filename;
    QString url;
};

// A catalogue of one product whose releases are all dated 2024-03-01.
QByteArray catalogueOf(const QString& product, const QList<Release>& releases);

// A release database of one page with that name, as bytes.
QByteArray releaseBytes(const QByteArray& pageName);

// A SQLite file made by these statements, as bytes.
QByteArray databaseBytes(const char* statements);

// A ZIP archive of these entries, as bytes.
QByteArray zipOf(const QList<ZipFixtures::Entry>& entries);

// Every item below `folder`, hidden ones included, as sorted paths relative to it.
QStringList itemsBelow(const QString& folder);

} // namespace CatalogueFixtures

Q_DECLARE_METATYPE(CatalogueFixtures::Release)
