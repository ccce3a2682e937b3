/*
 * Reads the publish manifest JSON into a SiteManifest, checking its shape while reading and
 * throwing at the first problem with its place, such as "version 2 of \"Guide\"". Paths given by
 * "release" and "file" are resolved against the manifest's own folder and cleaned. The optional
 * "application" and "beta" entries share one reader, and each installer in them must give either a
 * file the site carries or an address.
 */
#include "SiteManifest.h"

#include "Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// Every check fails through here, so messages read "place: problem"; it never returns, which lets
// callers skip a return after it.
[[noreturn]] void fail(const QString& where, const QString& problem) {
    throw InvalidArgumentError(QStringLiteral("%1: %2").arg(where, problem));
}

// Scalars become text as the catalogue reader takes them: "1.0" and 1.0 both mean a number.
QString text(const Json& object, const char* key, const QString& where, bool required) {
    // A JSON null counts as absent, so a null required key fails as missing and a null optional
    // key gives an empty text.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        if (required)
            fail(where, QStringLiteral("\"%1\" is missing.").arg(QLatin1String(key)));
        return {};
    }
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    // Numbers and booleans become their JSON text, so 1.0 gives "1.0" and true gives "true";
    // arrays and objects fall through to the failure below.
    if (found->is_primitive())
        return QString::fromStdString(found->dump());
    fail(where, QStringLiteral("\"%1\" must be text.").arg(QLatin1String(key)));
}

qint64 whole(const Json& object, const char* key, const QString& where) {
    const auto found = object.find(key);
    // Only JSON integers of 0 or more pass: 1.0, "1" and -1 all fail.
    if (found == object.end() || !found->is_number_integer() || found->get<qint64>() < 0)
        fail(
            where,
            QStringLiteral("\"%1\" must be a whole number of at least 0.").arg(QLatin1String(key)));
    return found->get<qint64>();
}

const Json& objectAt(const Json& parent, const char* key, const QString& where) {
    const auto found = parent.find(key);
    if (found == parent.end() || !found->is_object())
        fail(where, QStringLiteral("\"%1\" must be an object.").arg(QLatin1String(key)));
    return *found;
}

std::optional<ManifestInstaller> readInstaller(const Json& application, const char* key,
                                               const QString& where, const QDir& base) {
    // A missing key means no installer; a key that is present but not an object fails in objectAt.
    if (!application.contains(key))
        return std::nullopt;
    const QString place = where + QStringLiteral(" \"%1\"").arg(QLatin1String(key));
    const Json& entry = objectAt(application, key, where);
    ManifestInstaller installer;
    const QString file = text(entry, "file", place, false);
    installer.url = text(entry, "url", place, false);
    // The checksum is lowered before the hex check, so uppercase digits are accepted and stored
    // lowercase.
    installer.sha256 = text(entry, "sha256", place, false).toLower();
    // Exactly one of "file" and "url" must be non-empty: both or neither fails.
    if (file.isEmpty() == installer.url.isEmpty())
        fail(place, QStringLiteral("give either \"file\" or \"url\"."));
    if (!file.isEmpty()) {
        // A relative path is taken from the manifest's folder; an absolute one stays as given.
        installer.file = QDir::cleanPath(base.absoluteFilePath(file));
        if (!installer.sha256.isEmpty())
            fail(place, QStringLiteral("the checksum of a \"file\" is computed, not given."));
    }
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // A checksum is optional: an address with no "sha256" passes.
    if (!installer.sha256.isEmpty() && !hex.match(installer.sha256).hasMatch())
        fail(place, QStringLiteral("\"sha256\" must be 64 hexadecimal digits."));
    return installer;
}

std::optional<ManifestApplication> readApplication(const Json& root, const char* key,
                                                   const QDir& base) {
    if (!root.contains(key))
        return std::nullopt;
    const QString where = QStringLiteral("\"%1\"").arg(QLatin1String(key));
    // A wrong type for the entry itself is reported against the manifest, the object that holds
    // the key.
    const Json& entry = objectAt(root, key, QStringLiteral("the manifest"));
    ManifestApplication application;
    application.name = text(entry, "name", where, true);
    // All four version parts are required.
    application.major = whole(entry, "major", where);
    application.minor = whole(entry, "minor", where);
    application.bug = whole(entry, "bug", where);
    application.build = whole(entry, "build", where);
    application.changes = text(entry, "changes", where, false);
    application.linuxInstaller = readInstaller(entry, "linux", where, base);
    application.macInstaller = readInstaller(entry, "osx", where, base);
    return application;
}

} // namespace

SiteManifest readManifest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IOError(
            QStringLiteral("cannot read the manifest \"%1\": %2").arg(path, file.errorString()));
    // Parsing without exceptions gives a discarded value on bad JSON, reported like any other
    // problem.
    const Json root = Json::parse(file.readAll().toStdString(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        fail(path, QStringLiteral("the manifest must be a JSON object."));
    // The manifest's own folder, the base for every relative path in it.
    const QDir base = QFileInfo(path).absoluteDir();

    SiteManifest manifest;
    const auto products = root.find("products");
    if (products == root.end() || !products->is_array())
        fail(path, QStringLiteral("\"products\" must be an array."));
    for (const Json& product : *products) {
        // Products are numbered from 1 in messages, counted by how many have been read so far.
        const QString where = QStringLiteral("product %1").arg(manifest.products.size() + 1);
        if (!product.is_object())
            fail(where, QStringLiteral("must be an object."));
        ManifestProduct entry;
        entry.name = text(product, "name", where, true);
        const auto versions = product.find("versions");
        if (versions == product.end() || !versions->is_array())
            fail(where, QStringLiteral("\"versions\" must be an array."));
        for (const Json& version : *versions) {
            const QString place = QStringLiteral("version %1 of \"%2\"")
                                      .arg(entry.versions.size() + 1)
                                      .arg(entry.name);
            if (!version.is_object())
                fail(place, QStringLiteral("must be an object."));
            ManifestVersion item;
            item.number = text(version, "number", place, true);
            item.date = text(version, "date", place, true);
            // "release" is required and resolved like an installer's "file".
            item.releaseFile =
                QDir::cleanPath(base.absoluteFilePath(text(version, "release", place, true)));
            item.filename = text(version, "filename", place, false);
            // The default name is the release file's own: "guide.sqlite" for a release of
            // "releases/guide.sqlite".
            if (item.filename.isEmpty())
                item.filename = QFileInfo(item.releaseFile).fileName();
            entry.versions.push_back(item);
        }
        manifest.products.push_back(entry);
    }
    // Each of these is empty when its key is absent.
    manifest.application = readApplication(root, "application", base);
    manifest.beta = readApplication(root, "beta", base);
    return manifest;
}
