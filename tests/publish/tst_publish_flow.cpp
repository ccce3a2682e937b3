#include "CatalogueMerge.h"
#include "FileDownload.h"
#include "HttpGet.h"
#include "PublishFixtures.h"
#include "ReleaseFile.h"
#include "ReleaseGenerator.h"
#include "ReleaseImport.h"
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
        const ImportReport guide = importRelease(QStringLiteral(LOREBOOK_SOURCE_DIR "/docs/guide"),
                                                 in + QStringLiteral("/guide.sqlite"));
        QCOMPARE(guide.skipped, 0);
        writeReleaseRows(in + QStringLiteral("/kit.sqlite"),
                         {{1, std::nullopt, "Kit", "<h1>Kit</h1>"}, {2, 1, "Badge", "<p>b</p>"}});
        writeFile(in, QStringLiteral("manifest.json"),
                  "{\"products\": ["
                  "{\"name\": \"Lorebook User Guide\", \"versions\": [{\"number\": \"1.0\", "
                  "\"date\": \"2026-12-01\", \"release\": \"guide.sqlite\", "
                  "\"filename\": \"LorebookUserGuide-1.0.sqlite\"}]},"
                  "{\"name\": \"Kit\", \"versions\": [{\"number\": \"3\", \"date\": \"2026-11-02\","
                  " \"release\": \"kit.sqlite\"}]}]}");

        mSite = mDir.filePath(QStringLiteral("site"));
        mServer = std::make_unique<StaticSiteServer>(mSite);
        const std::optional<quint16> port = mServer->start(QHostAddress::LocalHost, 0);
        QVERIFY(port);
        mBase = QStringLiteral("http://127.0.0.1:%1").arg(*port);
        buildSite(in + QStringLiteral("/manifest.json"), mSite, mBase);
    }

    void theCatalogueMergeReadsThePublishedCatalogue() {
        const HttpResponse answer =
            blockingGet(QUrl(mBase + QStringLiteral("/updater/lorebook/databases/releases.json")),
                        std::chrono::seconds(10));
        const CatalogueListing listing = mergeCatalogue(answer.status, answer.body, {});
        QVERIFY2(listing.problems.isEmpty(), qPrintable(listing.problems.join(QLatin1Char('\n'))));
        const QString remote = ReleaseRecord::locationText(false);
        const std::vector<ReleaseRecord> expected = {
            {QStringLiteral("Lorebook User Guide"), QStringLiteral("1.0"),
             QStringLiteral("2026-12-01"), remote, QStringLiteral("LorebookUserGuide-1.0.sqlite"),
             mBase + QStringLiteral("/updater/lorebook/databases/LorebookUserGuide-1.0.zip")},
            {QStringLiteral("Kit"), QStringLiteral("3"), QStringLiteral("2026-11-02"), remote,
             QStringLiteral("kit.sqlite"),
             mBase + QStringLiteral("/updater/lorebook/databases/kit.zip")},
        };
        QVERIFY(listing.records == expected);
    }

    void aPublishedReleaseDownloadsUnpacksAndOpens() {
        const HttpResponse answer =
            blockingGet(QUrl(mBase + QStringLiteral("/updater/lorebook/databases/releases.json")),
                        std::chrono::seconds(10));
        const ReleaseRecord guide = mergeCatalogue(answer.status, answer.body, {}).records.at(0);

        const VersionsFolder versions(mDir.filePath(QStringLiteral("app")));
        FileDownload download;
        QSignalSpy finished(&download, &FileDownload::finished);
        QSignalSpy failed(&download, &FileDownload::failed);
        download.start(QUrl(guide.url), versions.localPath(UrlPolicy::lastPathSegment(guide.url)));
        QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty() || !failed.isEmpty(); }, 30000));
        QCOMPARE(failed.size(), 0);
        QCOMPARE(finished.first().at(0).toInt(), 200);
        ReleaseUnpacker::unpackRelease(finished.first().at(1).toString(), guide.filename,
                                       versions.path());

        // The merge now finds it on this computer.
        const CatalogueListing listing =
            mergeCatalogue(answer.status, answer.body, versions.entries());
        QCOMPARE(listing.records.at(0).location, ReleaseRecord::locationText(true));

        SQLite::Database db = openRelease(versions.localPath(guide.filename));
        const std::optional<ReleaseTree> tree = readReleaseTree(db, [] { return false; });
        QVERIFY(tree);
        QStringList roots;
        for (const auto& root : tree->roots)
            roots << root->Name;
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
    QTemporaryDir mDir;
    QString mSite;
    QString mBase;
    std::unique_ptr<StaticSiteServer> mServer;
};

LOREBOOK_TEST_MAIN(TestPublishFlow)
#include "tst_publish_flow.moc"
