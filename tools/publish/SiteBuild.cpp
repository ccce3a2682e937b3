/*
 * Builds the published site from a manifest: every fault is collected first (base address, release
 * filenames, release files, installers) and reported together, so a bad manifest writes nothing.
 * Only then are one zip archive per version and a catalogue "releases.json" written under
 * "updater/lorebook/databases", followed by an update feed for the application and one for the
 * beta, whose installer files are copied into "downloads" with their SHA-256. Each written path,
 * relative to the site, is recorded in the report.
 */
#include "SiteBuild.h"

#include "Errors.h"
#include "ReleaseArchive.h"
#include "ReleaseCheck.h"
#include "SiteDocuments.h"
#include "SiteManifest.h"
#include "UrlPolicy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QUrl>

namespace {

// Every published file lies under this folder of the site, and every address joins it after the
// base.
const QString updaterPath = QStringLiteral("updater/lorebook");

// Names a version in problem messages and as the holder of a filename, e.g. "\"Gtk\" 4.14".
QString versionName(const ManifestProduct& product, const ManifestVersion& version) {
    return QStringLiteral("\"%1\" %2").arg(product.name, version.number);
}

// The base address without a trailing "/", when the viewer may fetch from it.
QString checkedBase(const QString& baseUrl, QStringList& problems) {
    // Trailing slashes are chopped so address() can join with exactly one "/"; a base ending in
    // "//" loses both.
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Strict parsing, then a host, an http or https scheme and neither query nor fragment are
    // required, because paths are appended to the base as text.
    const QUrl url(base, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) ||
        url.hasQuery() || url.hasFragment())
        problems
            << QStringLiteral("--base-url \"%1\" is not an http or https address.").arg(baseUrl);
    // The viewer is pointed at this base, so it is the update server the rule is judged by.
    else if (const QString refusal = UrlPolicy::refusalReason(url, url); !refusal.isEmpty())
        problems
            << QStringLiteral("--base-url: the viewer would not fetch from it: %1").arg(refusal);
    // The trimmed base is returned even when a problem was recorded; buildSite throws before it is
    // used, since problems is then non-empty.
    return base;
}

QString address(const QString& base, const QString& folder, const QString& name) {
    // Only the name is percent-encoded, so a space becomes "%20" and a "/" inside the name becomes
    // "%2F"; base and folder are joined as given.
    return base + QLatin1Char('/') + folder + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(name));
}

void writeWhole(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes beside the path and replaces it only on commit(), so a failed write leaves
    // any earlier file in place.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // A short write counts as a failure, as does a failed open or commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IOError(QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString()));
}

// Copies an installer into the site and returns its SHA-256 in hexadecimal.
QString copyWithChecksum(const QString& from, const QString& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw IOError(QStringLiteral("cannot read \"%1\": %2").arg(from, source.errorString()));
    QDir().mkpath(QFileInfo(to).absolutePath());
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        throw IOError(QStringLiteral("cannot write \"%1\": %2").arg(to, target.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hash is fed the same bytes that are written, so the checksum describes the copy in the
    // site.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    // The loop stops at end of file (0) or on a read error (-1); the two are told apart after it.
    for (qint64 got; (got = source.read(buffer.data(), buffer.size())) > 0;) {
        hash.addData(QByteArrayView(buffer.constData(), got));
        if (target.write(buffer.constData(), got) != got)
            throw IOError(QStringLiteral("cannot write \"%1\": %2").arg(to, target.errorString()));
    }
    // Without commit() QSaveFile discards its temporary, so a failed copy publishes nothing under
    // the name.
    if (source.error() != QFileDevice::NoError || !target.commit())
        throw IOError(QStringLiteral("cannot copy \"%1\" to \"%2\".").arg(from, to));
    return QString::fromLatin1(hash.result().toHex());
}

void checkInstallers(const std::optional<ManifestApplication>& application, const QString& base,
                     QStringList& problems) {
    if (!application)
        return;
    for (const auto& installer : {application->linuxInstaller, application->macInstaller}) {
        if (!installer)
            continue;
        // A file takes precedence over an address; an installer with no file is judged by its
        // address alone, and an empty address fails as invalid.
        if (!installer->file.isEmpty()) {
            if (!QFileInfo(installer->file).isFile())
                problems
                    << QStringLiteral("the installer \"%1\" does not exist.").arg(installer->file);
            else if (const QString name = QFileInfo(installer->file).fileName();
                     !UrlPolicy::isPlainFileName(name) || name.startsWith(QLatin1Char('.')))
                problems << QStringLiteral("the installer name \"%1\" is not a plain file name.")
                                .arg(name);
        } else if (const QUrl url(installer->url, QUrl::StrictMode);
                   !url.isValid() || !UrlPolicy::refusalReason(url, QUrl(base)).isEmpty()) {
            problems << QStringLiteral("the installer address \"%1\" is not one the viewer "
                                       "would download from (https, or http on this machine).")
                            .arg(installer->url);
        }
    }
}

// Installers given as files are published by their names in one folder: two different files
// under one name would leave the feed's checksum naming the other file.
void checkInstallerNames(const SiteManifest& manifest, QStringList& problems) {
    // Keys are lower-cased so names differing only in case count as one; canonical paths let one
    // file reached by two paths pass.
    QHash<QString, QString> sources; // lower-case name -> the file published under it
    // The application and the beta publish into the same downloads folder, so their installers are
    // checked together. Missing files are skipped here because checkInstallers has already
    // reported them.
    for (const auto& application : {manifest.application, manifest.beta}) {
        if (!application)
            continue;
        for (const auto& installer : {application->linuxInstaller, application->macInstaller}) {
            if (!installer || installer->file.isEmpty() || !QFileInfo(installer->file).isFile())
                continue;
            const QString name = QFileInfo(installer->file).fileName();
            const QString source = QFileInfo(installer->file).canonicalFilePath();
            const auto known = sources.constFind(name.toLower());
            if (known == sources.constEnd())
                sources.insert(name.toLower(), source);
            else if (*known != source)
                problems << QStringLiteral("the installers \"%1\" and \"%2\" would both be "
                                           "published as \"%3\".")
                                .arg(*known, source, name);
        }
    }
}

SiteDocuments::FeedDownloads publishInstallers(const ManifestApplication& application,
                                               const QString& site, const QString& base,
                                               SiteBuildReport& report) {
    SiteDocuments::FeedDownloads downloads;
    const auto publish = [&](const std::optional<ManifestInstaller>& installer, QString& url,
                             QString& sha256) {
        if (!installer)
            return;
        // An installer given by address keeps the manifest's address and checksum; nothing is
        // copied.
        if (installer->file.isEmpty()) {
            url = installer->url;
            sha256 = installer->sha256;
            return;
        }
        const QString name = QFileInfo(installer->file).fileName();
        const QString relative = updaterPath + QStringLiteral("/downloads/") + name;
        // The feed's checksum is computed from the copy just made, not taken from the manifest.
        sha256 = copyWithChecksum(installer->file, QDir(site).filePath(relative));
        url = address(base, updaterPath + QStringLiteral("/downloads"), name);
        report.files << relative;
    };
    publish(application.linuxInstaller, downloads.linuxUrl, downloads.linuxSha256);
    publish(application.macInstaller, downloads.macUrl, downloads.macSha256);
    return downloads;
}

} // namespace

// Returns an empty text for an acceptable name, else the reason.
QString releaseFilenameProblem(const QString& filename) {
    if (!UrlPolicy::isPlainFileName(filename))
        return QStringLiteral("\"%1\" is not a plain file name.").arg(filename);
    if (filename.startsWith(QLatin1Char('.')) || filename.startsWith(QLatin1Char('_')))
        return QStringLiteral("\"%1\" begins with \".\" or \"_\", which the viewer does not list.")
            .arg(filename);
    // The suffix is matched in any case, so "gtk4.SQLITE" passes; something must precede it.
    if (!filename.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive) || filename.size() == 7)
        return QStringLiteral("\"%1\" does not end in \".sqlite\", which the viewer lists.")
            .arg(filename);
    return {};
}

SiteBuildReport buildSite(const QString& manifestPath, const QString& site,
                          const QString& baseUrl) {
    const SiteManifest manifest = readManifest(manifestPath);
    QStringList problems;
    // Problems accumulate from here on; nothing stops the checks early.
    const QString base = checkedBase(baseUrl, problems);

    // Everything is checked first: a manifest with a fault writes nothing.
    QHash<QString, QString> filenameUsers;
    for (const ManifestProduct& product : manifest.products)
        for (const ManifestVersion& version : product.versions) {
            const QString who = versionName(product, version);
            if (const QString problem = releaseFilenameProblem(version.filename);
                !problem.isEmpty())
                problems << QStringLiteral("%1: the filename %2").arg(who, problem);
            // Filenames clash regardless of case: "A.sqlite" and "a.sqlite" are refused, and the
            // first version keeps the name.
            const QString key = version.filename.toLower();
            if (const auto user = filenameUsers.constFind(key); user != filenameUsers.constEnd())
                problems << QStringLiteral("%1: the filename \"%2\" is already used by %3.")
                                .arg(who, version.filename, *user);
            else
                filenameUsers.insert(key, who);
            if (const QString problem = releaseProblem(version.releaseFile); !problem.isEmpty())
                problems << QStringLiteral("%1: the release file \"%2\" cannot be published: %3")
                                .arg(who, version.releaseFile, problem);
        }
    checkInstallers(manifest.application, base, problems);
    checkInstallers(manifest.beta, base, problems);
    checkInstallerNames(manifest, problems);
    // Every problem goes out in one error, one per line.
    if (!problems.isEmpty())
        throw InvalidArgumentError(problems.join(QLatin1Char('\n')));

    SiteBuildReport report;
    std::vector<SiteDocuments::CatalogueProduct> catalogue;
    const QString databases = updaterPath + QStringLiteral("/databases");
    QDir().mkpath(QDir(site).filePath(databases));
    for (const ManifestProduct& product : manifest.products) {
        SiteDocuments::CatalogueProduct entry{product.name, {}};
        for (const ManifestVersion& version : product.versions) {
            // completeBaseName drops only the last suffix: "gtk4.10.sqlite" gives "gtk4.10.zip".
            // Because filenames are unique ignoring case and all end in ".sqlite", the archive
            // names are unique too.
            const QString archive =
                QFileInfo(version.filename).completeBaseName() + QStringLiteral(".zip");
            // Each archive is given the release file and the filename the version is published
            // under.
            writeReleaseArchive(QDir(site).filePath(databases + QLatin1Char('/') + archive),
                                version.releaseFile, version.filename);
            report.files << databases + QLatin1Char('/') + archive;
            ++report.releases;
            entry.versions.push_back({version.number, version.date, version.filename,
                                      address(base, databases, archive)});
        }
        catalogue.push_back(entry);
    }
    const QString cataloguePath = databases + QStringLiteral("/releases.json");
    // The catalogue is written after every archive, so an archive that fails to write throws
    // before a catalogue could list it.
    writeWhole(QDir(site).filePath(cataloguePath), SiteDocuments::catalogueJson(catalogue));
    report.files << cataloguePath;

    const auto writeFeed = [&](const std::optional<ManifestApplication>& application,
                               const QString& relative) {
        if (!application)
            return;
        const SiteDocuments::FeedDownloads downloads =
            publishInstallers(*application, site, base, report);
        writeWhole(QDir(site).filePath(relative), SiteDocuments::feedXml(*application, downloads));
        report.files << relative;
    };
    // The stable and beta feeds share the downloads folder; an absent application writes no feed
    // and copies no installer.
    writeFeed(manifest.application, updaterPath + QStringLiteral("/applications.xml"));
    writeFeed(manifest.beta, updaterPath + QStringLiteral("/beta/applications.xml"));
    return report;
}
