/*
 * Runs one release end to end against a real loopback server: initTestCase imports the guide,
 * writes a small second release and a manifest naming both, starts StaticSiteServer on a free port
 * and builds the site into mSite with that port's base address. Both tests then fetch
 * releases.json over HTTP and hand it to mergeCatalogue. The first test checks the merged records
 * and the archive's header. The second downloads and unpacks every record into a VersionsFolder,
 * merges again with the local entries, and opens the guide's tree and search. Each test fetches
 * the catalogue itself, so neither depends on the other having run.
 */
#include "CatalogueMerge.h"
#include "EventWaits.h"
#include "FileDownload.h"
#include "HttpGet.h"
#include "PublishFixtures.h"
#include "ReleaseFile.h"
#include "ReleaseGenerator.h"
#include "ReleaseImport.h"
#include "ReleasePages.h"
#include "ReleaseSearch.h"
#include "ReleaseTreeReader.h"
#include "ReleaseUnpacker.h"
#include "SiteBuild.h"
#include "StaticSiteServer.h"
#include "TestMain.h"
#include "UrlPolicy.h"
#include "VersionsFolder.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <clocale>

using PublishFixtures::writeFile;

// The whole road of a release: the user guide imported, published with a generated release,
// served on loopback, its catalogue read by the program's own merge, its archive downloaded,
// unpacked and opened as the viewer opens it.
class TestPublishFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(mDir.isValid());
        const QString in = mDir.filePath(QStringLiteral("in"));
        QVERIFY(QDir().mkpath(in));
        // A non-zero skipped count would mean some page of the guide never reached the release the
        // later checks open.
        const ImportReport guide = importRelease(QStringLiteral(LOREBOOK_SOURCE_DIR "/docs/guide"),
                                                 in + QStringLiteral("/guide.sqlite"));
        QCOMPARE(guide.skipped, 0);
        // Written straight as rows rather than imported, so the second release's only role is to
        // carry the non-ASCII filename through publishing.
        writeReleaseRows(in + QStringLiteral("/kit.sqlite"),
                         {{1, std::nullopt, "Kit", "<h1>Kit</h1>"}, {2, 1, "Badge", "<p>b</p>"}});
        // "release" names a database in the in folder; "filename" is the name the unpacked file
        // takes, and the archive is named after it with .zip, as the expected URLs below show.
        writeFile(in, QStringLiteral("manifest.json"),
                  "{\"products\": ["
                  "{\"name\": \"Lorebook User Guide\", \"versions\": [{\"number\": \"1.0\", "
                  "\"date\": \"2026-12-01\", \"release\": \"guide.sqlite\", "
                  "\"filename\": \"LorebookUserGuide-1.0.sqlite\"}]},"
                  "{\"name\": \"Kit\", \"versions\": [{\"number\": \"3\", \"date\": \"2026-11-02\","
                  " \"release\": \"kit.sqlite\", \"filename\": \"Kit-\xc3\x9c.sqlite\"}]}]}");

        mSite = mDir.filePath(QStringLiteral("site"));
        mServer = std::make_unique<StaticSiteServer>(mSite);
        // Port 0 lets the system choose a free port; an empty optional means the server could not
        // listen.
        const std::optional<quint16> port = mServer->start(QHostAddress::LocalHost, 0);
        QVERIFY(port);
        mBase = QStringLiteral("http://127.0.0.1:%1").arg(*port);
        // Built in the C locale, where archive names are UTF-8 only when the writer says so.
        const std::string locale = setlocale(LC_ALL, nullptr);
        setlocale(LC_ALL, "C");
        // mBase is passed so the catalogue's URLs point at this server's port.
        buildSite(in + QStringLiteral("/manifest.json"), mSite, mBase);
        setlocale(LC_ALL, locale.c_str());
    }

    void theCatalogueMergeReadsThePublishedCatalogue() {
        const HttpResponse answer =
            blockingGet(QUrl(mBase + QStringLiteral("/updater/lorebook/databases/releases.json")),
                        std::chrono::seconds(10));
        // No local entries are given, so every record is expected with the remote location text.
        const CatalogueListing listing = mergeCatalogue(answer.status, answer.body, {});
        QVERIFY2(listing.problems.isEmpty(), qPrintable(listing.problems.join(QLatin1Char('\n'))));
        const QString remote = ReleaseRecord::locationText(false);
        const std::vector<ReleaseRecord> expected = {
            {QStringLiteral("Lorebook User Guide"), QStringLiteral("1.0"),
             QStringLiteral("2026-12-01"), remote, QStringLiteral("LorebookUserGuide-1.0.sqlite"),
             mBase + QStringLiteral("/updater/lorebook/databases/LorebookUserGuide-1.0.zip")},
            {QStringLiteral("Kit"), QStringLiteral("3"), QStringLiteral("2026-11-02"), remote,
             QStringLiteral("Kit-\u00dc.sqlite"),
             mBase + QStringLiteral("/updater/lorebook/databases/Kit-%C3%9C.zip")},
        };
        // Whole records are compared in order, so the catalogue must list products in manifest
        // order.
        QVERIFY(listing.records == expected);

        // The non-ASCII entry name is flagged as UTF-8 (bit 11 of the local header's flags).
        QFile kit(mSite + QStringLiteral("/updater/lorebook/databases/Kit-\u00dc.zip"));
        QVERIFY(kit.open(QIODevice::ReadOnly));
        // The general-purpose flags are a little-endian 16-bit field at offsets 6 and 7, so bit 11
        // is bit 3 of byte 7, hence the mask 0x08.
        const QByteArray header = kit.read(8);
        QVERIFY(header.startsWith("PK\x03\x04") && (header.at(7) & 0x08) != 0);
    }

    void aPublishedReleaseDownloadsUnpacksAndOpens() {
        const HttpResponse answer =
            blockingGet(QUrl(mBase + QStringLiteral("/updater/lorebook/databases/releases.json")),
                        std::chrono::seconds(10));
        const std::vector<ReleaseRecord> records =
            mergeCatalogue(answer.status, answer.body, {}).records;
        const VersionsFolder versions(mDir.filePath(QStringLiteral("app")));
        // Both, the second with a name beyond ASCII, which the archive must carry as such.
        for (const ReleaseRecord& record : records)
            downloadAndUnpack(record, versions);
        // Index 0 is the guide because the catalogue keeps manifest order, as the first test
        // checks.
        const ReleaseRecord& guide = records.at(0);

        // The merge now finds it on this computer.
        const CatalogueListing listing =
            mergeCatalogue(answer.status, answer.body, versions.entries());
        QCOMPARE(listing.records.at(0).location, ReleaseRecord::locationText(true));
        QCOMPARE(listing.records.at(1).location, ReleaseRecord::locationText(true));

        const std::optional<ReleaseTree> tree = readReleaseTree(
            ReleasePages::open(versions.localPath(guide.filename)), [] { return false; });
        QVERIFY(tree);
        QStringList roots;
        for (const auto& root : tree->roots)
            roots << root->Name;
        // These are the top-level pages of the guide source under docs/guide.
        QCOMPARE(roots, (QStringList{QStringLiteral("Getting started"), QStringLiteral("Reading"),
                                     QStringLiteral("Updates and publishing")}));
        QStringList found;
        for (const ReleaseSearch::Result& result :
             ReleaseSearch::run(tree->roots, QStringLiteral("publish")))
            found << result.node->Name;
        QVERIFY2(found.contains(QStringLiteral("Publishing releases")),
                 qPrintable(found.join(QLatin1Char(','))));
    }

private:
    // A failed QVERIFY or QCOMPARE here returns only from this helper; the calling test goes on,
    // already marked as failed.
    static void downloadAndUnpack(const ReleaseRecord& record, const VersionsFolder& versions) {
        FileDownload download;
        QSignalSpy finished(&download, &FileDownload::finished);
        QSignalSpy failed(&download, &FileDownload::failed);
        // The archive is saved under the URL's last segment, the .zip name, while unpacking writes
        // record.filename into the same folder.
        download.start(QUrl(record.url),
                       versions.localPath(UrlPolicy::lastPathSegment(record.url)));
        // Waits up to 30000 ms for either signal; whichever fires first ends the wait.
        QVERIFY(EventWaits::until([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 30000));
        QCOMPARE(failed.size(), 0);
        // The finished signal's first argument is compared with 200 and its second is handed to
        // the unpacker as the archive's path.
        QCOMPARE(finished.first().at(0).toInt(), 200);
        ReleaseUnpacker::unpackRelease(finished.first().at(1).toString(), record.filename,
                                       versions.path());
        QVERIFY(versions.fileExists(record.filename));
    }

    QTemporaryDir mDir;
    QString mSite;
    QString mBase;
    // Declared last so it is destroyed first, and the server stops before mDir removes the site it
    // serves.
    std::unique_ptr<StaticSiteServer> mServer;
};

LOREBOOK_TEST_MAIN(TestPublishFlow)
#include "tst_publish_flow.moc"
