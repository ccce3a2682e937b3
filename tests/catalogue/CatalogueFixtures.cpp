/*
 * Builds the bytes the catalogue tests serve: a one-product JSON catalogue, and a release
 * database, SQLite file or ZIP archive, each written into a throwaway folder and read back as
 * bytes. itemsBelow lists a folder's whole tree as sorted relative paths.
 */
#include "CatalogueFixtures.h"

#include "ReleaseGenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>

namespace CatalogueFixtures {

QByteArray catalogueOf(const QString& product, const QList<Release>& releases) {
    QJsonArray versions;
    for (const Release& release : releases)
        versions.append(QJsonObject{{QStringLiteral("number"), release.number},
                                    {QStringLiteral("date"), QStringLiteral("2024-03-01")},
                                    {QStringLiteral("filename"), release.filename},
                                    {QStringLiteral("url"), release.url}});
    // The result is a JSON array holding one product object with its versions array, the same
    // shape as the hand-written catalogues in the tests.
    return QJsonDocument(QJsonArray{QJsonObject{{QStringLiteral("name"), product},
                                                {QStringLiteral("versions"), versions}}})
        .toJson();
}

QByteArray releaseBytes(const QByteArray& pageName) {
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("r.sqlite"));
    writeReleaseRows(path, {{1, std::nullopt, pageName, "<p>" + pageName + "</p>"}});
    // Read before returning, because scratch removes its folder and the file in it when it goes
    // out of scope.
    return ZipFixtures::readFile(path);
}

QByteArray databaseBytes(const char* statements) {
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("d.sqlite"));
    // The database object is a temporary that is destroyed at the end of this statement, so the
    // file is closed before it is read back.
    SQLite::Database(QFile::encodeName(path).constData(),
                     SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
        .exec(statements);
    return ZipFixtures::readFile(path);
}

QByteArray zipOf(const QList<ZipFixtures::Entry>& entries) {
    QTemporaryDir scratch;
    const QString path = scratch.filePath(QStringLiteral("a.zip"));
    ZipFixtures::writeZip(path, entries);
    return ZipFixtures::readFile(path);
}

QStringList itemsBelow(const QString& folder) {
    QStringList items;
    // Hidden and system entries are included and . and .. are skipped. Subdirectories makes the
    // walk descend into every level.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        items.append(QDir(folder).relativeFilePath(walk.next()));
    // Sorted so the result does not depend on the order in which the filesystem reports entries.
    items.sort();
    return items;
}

} // namespace CatalogueFixtures
