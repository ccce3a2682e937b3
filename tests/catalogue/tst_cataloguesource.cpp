/*
 * Tests how the catalogue source builds its release list. It fetches a catalogue from a loopback
 * server and merges it with the releases in a per-test versions folder. When the answer is
 * refused, silent or hostile, it lists only what is on disk. init() gives each test a fresh
 * numbered folder, so tests share no files. The callback passed to load() answers whether a
 * download run is in progress; the tests count how often it is asked and check whether leftover
 * partial files and archives survive. describe() flattens records into strings so that a whole
 * listing compares in one QCOMPARE.
 */
#include "CatalogueFixtures.h"
#include "CatalogueSource.h"
#include "Clock.h"
#include "LoopbackServer.h"
#include "PaintWatch.h"
#include "ProcessMemory.h"
#include "TestMain.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace CatalogueFixtures;

namespace {

// Joins name, number, date, location and filename with '|' for each record, keeping record order;
// an empty field leaves two bars together, as in "mine.sqlite||DATE|…".
QStringList describe(const std::vector<ReleaseRecord>& records) {
    QStringList lines;
    for (const ReleaseRecord& record : records)
        lines.append(
            QStringList{record.name, record.number, record.date, record.location, record.filename}
                .join(QLatin1Char('|')));
    return lines;
}

} // namespace

// The catalogue fetched from a real server on loopback and merged with a real versions folder.
class CatalogueSourceTest : public QObject {
    Q_OBJECT

    QTemporaryDir mHome;
    // Pre-incremented by init(), so the first test uses app-1, the second app-2, and no test sees
    // another's files.
    int mTestNumber = 0;
    // Recreated by init() for every test; versionsFile() dereferences it, so it is only usable
    // once init() has run.
    std::unique_ptr<VersionsFolder> mVersions;
    // One loadable release, built once and written under several file names by the tests.
    QByteArray mRelease;

    QString versionsFile(const QString& name) const { return mVersions->localPath(name); }

private Q_SLOTS:
    void initTestCase() {
        // Must happen before any TrustedTls server is contacted, or that row could not fetch its
        // catalogue.
        TestTls::trustTestCertificate();
        mRelease = releaseBytes("Local");
    }

    void init() {
        mVersions = std::make_unique<VersionsFolder>(
            mHome.filePath(QStringLiteral("app-%1").arg(++mTestNumber)));
    }

    // security travels as an int and is cast back to the enum in the test; runInProgress is what
    // the load callback answers; catalogueListed says whether the remote rows should appear.
    void catalogueMergesWithTheVersionsFolder_data() {
        QTest::addColumn<int>("security");
        QTest::addColumn<bool>("runInProgress");
        QTest::addColumn<bool>("catalogueListed");
        QTest::newRow("plain HTTP on loopback")
            << int(LoopbackServer::Security::Plain) << false << true;
        QTest::newRow("HTTPS with a trusted certificate")
            << int(LoopbackServer::Security::TrustedTls) << false << true;
        QTest::newRow("HTTPS with an untrusted certificate lists local releases only")
            << int(LoopbackServer::Security::UntrustedTls) << false << false;
        QTest::newRow("a run in progress keeps the files it works on")
            << int(LoopbackServer::Security::Plain) << true << true;
    }
    void catalogueMergesWithTheVersionsFolder() {
        QFETCH(int, security);
        QFETCH(bool, runInProgress);
        QFETCH(bool, catalogueListed);
        LoopbackServer server{LoopbackServer::Security(security)};
        // Points the catalogue source at this server while serverAddress lives.
        const UpdateServerOverride serverAddress(server.url(QString()));
        // Two catalogue rows: a numbered 2.1 that is not on disk, and an unnumbered entry whose
        // file ui-2.0.sqlite is written below, so it must come back as Local.
        server.serve(cataloguePath,
                     catalogueOf(QStringLiteral("Tessel UI"),
                                 {{QStringLiteral("2.1"), QStringLiteral("ui-2.1.sqlite"),
                                   server.url(QStringLiteral("/ui-2.1.zip")).toString()},
                                  {QString(), QStringLiteral("ui-2.0.sqlite"),
                                   server.url(QStringLiteral("/ui-2.0.zip")).toString()}}));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("ui-2.0.sqlite")), mRelease);
        // mine.sqlite is in no catalogue row, so it stands for a release found only on disk.
        ZipFixtures::writeFile(versionsFile(QStringLiteral("mine.sqlite")), mRelease);
        // Appears in no expected listing, so a file named with a leading underscore is kept out of
        // the list.
        ZipFixtures::writeFile(versionsFile(QStringLiteral("_draft.sqlite")), mRelease);
        // What an interrupted run leaves: a partial file, an archive in the download folder.
        const QString partial = versionsFile(QStringLiteral(".ui-2.1.zip.part"));
        ZipFixtures::writeFile(partial, "left over");
        const QString archive = mVersions->downloadFolder() + QStringLiteral("/ui-2.1.zip");
        ZipFixtures::writeFile(archive, "left over");

        int asked = 0;
        // asked counts how often the source asks whether a run is in progress.
        const CatalogueListing listing = CatalogueSource(*mVersions).load([&] {
            ++asked;
            return runInProgress;
        });

        // A disk-only release has no name or number, so its name falls back to its filename and
        // its date is today's.
        const QString mine = QStringLiteral("mine.sqlite||%1|Location is Local|mine.sqlite")
                                 .arg(QDate::currentDate().toString(Qt::ISODate));
        // With the catalogue, its rows come first in catalogue order, then the disk-only release;
        // without it, both files on disk are listed as Local, mine.sqlite before ui-2.0.sqlite.
        if (catalogueListed)
            QCOMPARE(
                describe(listing.records),
                (QStringList{
                    QStringLiteral("Tessel UI|2.1|2024-03-01|Location is Remote|ui-2.1.sqlite"),
                    QStringLiteral("Tessel UI||2024-03-01|Location is Local|ui-2.0.sqlite"),
                    mine}));
        else
            QCOMPARE(describe(listing.records),
                     (QStringList{mine, QStringLiteral("ui-2.0.sqlite||%1|Location is "
                                                       "Local|ui-2.0.sqlite")
                                            .arg(QDate::currentDate().toString(Qt::ISODate))}));
        QVERIFY(listing.problems.isEmpty());
        // Asked once the answer was in; leftovers go only when no run is using them.
        QCOMPARE(asked, 1);
        QCOMPARE(QFileInfo::exists(partial), runInProgress);
        QCOMPARE(QFileInfo::exists(archive), runInProgress);
        // Under untrusted TLS no catalogue request reaches the server, so it counts none.
        QCOMPARE(server.requests(cataloguePath), catalogueListed ? 1 : 0);
    }

    // A server that answers the catalogue with endless brackets: the answer is cut off at its
    // cap or refused for its depth, memory stays bounded, the windows keep painting while it
    // is awaited, and the releases on disk are listed as for any unusable answer.
    // A server that takes the request and never answers holds the catalogue ten seconds on
    // the program's clock, not a moment longer; then the releases on disk are listed.
    void aSilentServerIsGivenUpAfterTenSeconds() {
        // The test moves this clock by hand, so the ten seconds pass without real waiting.
        ManualClock clock;
        const qint64 started = clock.now();
        bool loaded = false;
        bool waitingAtTheEnd = false;
        LoopbackServer server;
        const UpdateServerOverride serverAddress(server.url(QString()));
        server.handle(cataloguePath, [&](const QHttpServerRequest&, QTcpSocket*) {
            // The request arrives and 9 999 ms pass at once, one short of the limit.
            clock.advanceMilliseconds(9'999);
            // Runs in the catalogue's wait while it lasts.
            QTimer::singleShot(0, &server, [&] {
                // Records that load() had not yet returned when the last millisecond went by,
                // which shows the wait lasted until exactly ten seconds.
                waitingAtTheEnd = !loaded;
                clock.advanceMilliseconds(1);
            });
        });
        // Only keeps a broken test from hanging: a wait on another clock, or a longer one,
        // ends here and fails the comparison of the clock below.
        QTimer guard;
        guard.setSingleShot(true);
        // A jump of 1 000 000 ms ends any wait still pending, and the elapsed check below then
        // fails.
        connect(&guard, &QTimer::timeout, &server, [&] { clock.advanceMilliseconds(1'000'000); });
        guard.start(20000);
        ZipFixtures::writeFile(versionsFile(QStringLiteral("mine.sqlite")), mRelease);

        const CatalogueListing listing = CatalogueSource(*mVersions).load([] { return false; });
        loaded = true;
        QCOMPARE(server.requests(cataloguePath), 1);
        QVERIFY(waitingAtTheEnd);
        // 9 999 + 1 ms = 10 000 ms, which now() reports as 10 000 000, so the clock counts
        // microseconds.
        QCOMPARE(clock.now() - started, qint64(10'000'000));
        QCOMPARE(listing.records.size(), size_t(1));
        QVERIFY(listing.records.front().isLocal());
    }

    void aHostileCatalogueIsRefusedWithinBounds_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("32 MiB of brackets, no length") << "endless";
        QTest::newRow("32 MiB of brackets, length announced") << "announced";
        // 1 MiB less one byte of brackets: just inside the size cap, so this body arrives whole
        // and must be refused for its nesting.
        QTest::newRow("brackets just under the cap") << "under";
    }
    void aHostileCatalogueIsRefusedWithinBounds() {
        QFETCH(QString, answer);
        LoopbackServer server;
        const UpdateServerOverride serverAddress(server.url(QString()));
        // 32 MiB, streamed in 64 KiB pieces (512 of them) by the two streaming rows.
        const qint64 hostile = 32 * 1024 * 1024;
        const QByteArray piece(64 * 1024, '[');
        if (answer == QLatin1String("endless"))
            server.serveStream(cataloguePath, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", piece,
                               hostile);
        else if (answer == QLatin1String("announced"))
            server.serveStream(cataloguePath,
                               "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(hostile) +
                                   "\r\n\r\n",
                               piece, hostile);
        else
            server.serve(cataloguePath, QByteArray(1024 * 1024 - 1, '['));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("mine.sqlite")), mRelease);
        PaintWatch watch;
        watch.show();
        // The paint watch must be on screen before loading starts, or it could not see painting
        // stall.
        QVERIFY(QTest::qWaitForWindowExposed(&watch));

        // Resets the peak so the peak read after load() measures only the growth during the load.
        const qint64 before = ProcessMemory::resetPeak();
        watch.restart();
        const CatalogueListing listing = CatalogueSource(*mVersions).load([] { return false; });
        const qint64 grewKiB = ProcessMemory::peakKiB() - before;
        QVERIFY(stayedCalm(watch, grewKiB));
        // Less than 8 MiB of the 32 MiB went out, so the reader stopped early instead of draining
        // the stream.
        QVERIFY(server.streamedBytes() < hostile / 4);
        // Only the disk release is listed, as for any unusable catalogue answer.
        QCOMPARE(describe(listing.records),
                 QStringList{QStringLiteral("mine.sqlite||%1|Location is Local|mine.sqlite")
                                 .arg(QDate::currentDate().toString(Qt::ISODate))});
    }
};

LOREBOOK_TEST_MAIN(CatalogueSourceTest)
#include "tst_cataloguesource.moc"
