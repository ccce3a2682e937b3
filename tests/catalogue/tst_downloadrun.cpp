/*
 * Drives a download run against a loopback server, using real zip archives and a real versions
 * folder. The tests check the order of reported signals, where files land, what is left after each
 * kind of failure, and what opens. init() builds the server, the server address override, the
 * folder, the run and its recorder in that order. cleanup() releases them in reverse, so the
 * recorder goes before the run it listens to and the run before the server. RunRecord turns
 * signals into event lines, keeps progress per row and snapshots the folder at every failure.
 * runEnds() bounds each wait at 15 s.
 */
#include "CatalogueFixtures.h"
#include "CoreTestMain.h"
#include "DownloadRun.h"
#include "LoopbackServer.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace CatalogueFixtures;
using ZipFixtures::Entry;

namespace {

// The sentence that ends the download and extract failure messages compared below.
const QString supportAdvice = QStringLiteral("Please open a support ticket or try again later.");

// What a run reported, in order, as lines: "started", "row 2 unpacked", "row 2 kept",
// "failed: TEXT", "open: a.sqlite b.sqlite", "ended". Progress is kept apart, by row, and
// what the versions folder held at each failure: the user may quit from its message.
class RunRecord {
public:
    // Each lambda appends to the public lists, so a test reads the whole history as one ordered
    // list.
    RunRecord(DownloadRun& run, const QString& versions) {
        QObject::connect(&run, &DownloadRun::started,
                         [this] { events.append(QStringLiteral("started")); });
        QObject::connect(&run, &DownloadRun::rowProgress,
                         [this](int row, double percent) { progress[row].append(percent); });
        QObject::connect(&run, &DownloadRun::rowFinished, [this](int row, bool unpacked) {
            events.append(QStringLiteral("row %1 %2")
                              .arg(row)
                              .arg(unpacked ? QStringLiteral("unpacked") : QStringLiteral("kept")));
        });
        // The folder is listed while the failure is being delivered, so the snapshot holds exactly
        // what a user quitting from that message would leave behind.
        QObject::connect(&run, &DownloadRun::failed, [this, versions](const QString& message) {
            events.append(QStringLiteral("failed: ") + message);
            foldersAtFailures.append(itemsBelow(versions));
        });
        // The event line holds bare file names, while opened keeps the full paths for exact
        // comparison.
        QObject::connect(&run, &DownloadRun::openReleases, [this](const QStringList& files) {
            QStringList names;
            for (const QString& file : files)
                names.append(QFileInfo(file).fileName());
            events.append(QStringLiteral("open: ") + names.join(QLatin1Char(' ')));
            opened.append(files);
        });
        QObject::connect(&run, &DownloadRun::ended,
                         [this] { events.append(QStringLiteral("ended")); });
    }

    QStringList events;
    // Keyed by the row index the run reports, so each release's bar can be checked on its own.
    QHash<int, QList<double>> progress;
    QStringList opened;
    // One folder listing per failed signal, in the order the failures came.
    QList<QStringList> foldersAtFailures;
};

// Waits for the run's end on its signal. False when it is still running after 15 s.
[[nodiscard]] bool runEnds(DownloadRun& run) {
    // A run that never started or has already ended returns at once; a spy created now would wait
    // for an ended signal that has already been sent.
    if (!run.isRunning())
        return true;
    QSignalSpy ended(&run, &DownloadRun::ended);
    return ended.wait(15000);
}

} // namespace

// Download runs against a real server on loopback, with real archives and a real versions
// folder: what is fetched, what lands where, what is reported and what opens.
class DownloadRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir mHome;
    int mTestNumber = 0;
    // Recreated per test, with new address and content, so request counts never carry over.
    std::unique_ptr<LoopbackServer> mServer;
    // Overrides the update server address with mServer for the whole test; a narrower override
    // inside a test replaces it while in scope.
    std::unique_ptr<UpdateServerOverride> mServerAddress;
    std::unique_ptr<VersionsFolder> mVersionsFolder;
    std::unique_ptr<DownloadRun> mRun;
    std::unique_ptr<RunRecord> mRecord;
    QString mVersions;
    QByteArray mRelease;

    // A plain path join, used for both reading and writing files in the folder.
    QString versionsFile(const QString& name) const { return mVersions + QLatin1Char('/') + name; }

    QString archiveUrl(const QString& name) const {
        return mServer->url(QStringLiteral("/zips/") + name).toString();
    }

    // The release of catalogue row `row`, fetched from the archive `archive` of the server
    // (none: a release found only on disk).
    ReleaseRecord release(int row, const QString& filename, const QString& archive = {}) const {
        ReleaseRecord record;
        record.name = QStringLiteral("P");
        record.filename = filename;
        // An empty URL marks a release that has nothing to fetch.
        record.url = archive.isEmpty() ? QString() : archiveUrl(archive);
        // The row that rowProgress and rowFinished report for this release.
        record.rowIndex = row;
        return record;
    }

private Q_SLOTS:
    void initTestCase() {
        TestTls::trustTestCertificate();
        mRelease = releaseBytes("Downloaded");
    }

    void init() {
        mServer = std::make_unique<LoopbackServer>();
        mServerAddress = std::make_unique<UpdateServerOverride>(mServer->url(QString()));
        mVersionsFolder = std::make_unique<VersionsFolder>(
            mHome.filePath(QStringLiteral("app-%1").arg(++mTestNumber)));
        mVersions = mVersionsFolder->path();
        // The run writes into the folder built just above, so it must be created after it.
        mRun = std::make_unique<DownloadRun>(*mVersionsFolder);
        mRecord = std::make_unique<RunRecord>(*mRun, mVersions);
    }

    void cleanup() {
        // The recorder goes first, then the run, the override and the server, each before what it
        // depends on.
        mRecord.reset();
        mRun.reset();
        mServerAddress.reset();
        mServer.reset();
    }

    void oneRemoteReleaseDownloadsUnpacksAndOpens() {
        const QByteArray archive = zipOf({{"ui.sqlite", mRelease}});
        // The network reports progress at most every 100 ms: the body takes twice that.
        mServer->serveSlowly(QStringLiteral("/zips/ui.zip"), archive, archive.size() / 20 + 1, 10);
        QSignalSpy progress(mRun.get(), &DownloadRun::rowProgress);

        // open() rather than download(), so a successful run ends by reporting the release to
        // open.
        mRun->open({release(0, QStringLiteral("ui.sqlite"), QStringLiteral("ui.zip"))});
        QVERIFY(mRun->isRunning());
        // started is reported before open() returns, while nothing has been fetched yet.
        QCOMPARE(mRecord->events, QStringList{QStringLiteral("started")});
        QVERIFY(progress.wait(10000));
        // The first progress report is for row 0 and lies below 100 %, so it came during the
        // transfer, not after it.
        QCOMPARE(progress.first().at(0).toInt(), 0);
        const double percent = progress.first().at(1).toDouble();
        QVERIFY2(percent >= 0 && percent < 100, qPrintable(QString::number(percent)));
        // The archive arrives apart from the releases, in a folder only this user can enter.
        for (const QString& item : itemsBelow(mVersions))
            QVERIFY2(item.startsWith(QStringLiteral(".downloads")), qPrintable(item));
        // Owner-only read, write and enter: Qt reports the current user's bits alongside the
        // owner's.
        QCOMPARE(QFileInfo(versionsFile(QStringLiteral(".downloads"))).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                     QFile::WriteUser | QFile::ExeUser);

        QVERIFY(runEnds(*mRun));
        QCOMPARE(mRecord->events,
                 (QStringList{QStringLiteral("started"), QStringLiteral("row 0 unpacked"),
                              QStringLiteral("open: ui.sqlite"), QStringLiteral("ended")}));
        QCOMPARE(mRecord->opened, QStringList{versionsFile(QStringLiteral("ui.sqlite"))});
        const QList<double> shown = mRecord->progress.value(0);
        // Progress for one row never goes backwards.
        QVERIFY(std::is_sorted(shown.begin(), shown.end()));
        QCOMPARE(ZipFixtures::readFile(versionsFile(QStringLiteral("ui.sqlite"))), mRelease);
        // Once unpacked, the archive is removed; only the empty download folder and the release
        // remain.
        QCOMPARE(itemsBelow(mVersions),
                 (QStringList{QStringLiteral(".downloads"), QStringLiteral("ui.sqlite")}));
    }

    void failedDownloadsReportAndTheQueueGoesOn() {
        // A 404 with a short body: the first release fails at the HTTP status.
        mServer->serve(QStringLiteral("/zips/missing.zip"), "gone", 404);
        const QByteArray archive = zipOf({{"no-length.sqlite", mRelease}});
        // Length::Unsent leaves out the length header, so the run cannot know the total while the
        // body arrives.
        mServer->serveSlowly(QStringLiteral("/zips/no-length.zip"), archive,
                             archive.size() / 20 + 1, 10, LoopbackServer::Length::Unsent);
        ReleaseRecord refused = release(2, QStringLiteral("refused.sqlite"));
        // A URL whose connection is refused, so the third release fails before any body.
        refused.url = LoopbackServer::refusedUrl(QStringLiteral("/refused.zip")).toString();

        // The 404 is reported and the next release starts; a body without a length shows an
        // empty bar and still arrives; the refused connection ends the run.
        mRun->open({release(0, QStringLiteral("missing.sqlite"), QStringLiteral("missing.zip")),
                    release(1, QStringLiteral("no-length.sqlite"), QStringLiteral("no-length.zip")),
                    refused});
        QVERIFY(runEnds(*mRun));
        // Seven events: started, then kept, failed, unpacked, kept, failed for the three rows,
        // then ended.
        QCOMPARE(mRecord->events.size(), 7);
        QCOMPARE(mRecord->events.mid(0, 4),
                 (QStringList{QStringLiteral("started"), QStringLiteral("row 0 kept"),
                              QStringLiteral("failed: Failed to download file missing.zip.\n\n") +
                                  supportAdvice,
                              QStringLiteral("row 1 unpacked")}));
        QCOMPARE(mRecord->events[4], QStringLiteral("row 2 kept"));
        const QString retrieve = mRecord->events[5];
        // Only the start of the message and its tail are fixed; the text between them comes from
        // the network layer.
        QVERIFY2(retrieve.startsWith(QStringLiteral("failed: Unable to retrieve database\n\n")) &&
                     retrieve.endsWith(QStringLiteral(" (1)")),
                 qPrintable(retrieve));
        QCOMPARE(mRecord->events[6], QStringLiteral("ended"));
        QVERIFY(!mRun->isRunning());
        QVERIFY(mRecord->progress.value(1).size() > 1);
        // Without a length the bar starts at 0 and is reported more than once as bytes arrive.
        QCOMPARE(mRecord->progress.value(1).first(), 0.0);
        QCOMPARE(ZipFixtures::readFile(versionsFile(QStringLiteral("no-length.sqlite"))), mRelease);
        // The run failed, so nothing opens, now or on the back of a later download.
        QVERIFY(mRecord->opened.isEmpty());

        mServer->serve(QStringLiteral("/zips/later.zip"), zipOf({{"later.sqlite", mRelease}}));
        mRecord->events.clear();
        // download(), not open(), on the same run object: a later run that succeeds still opens
        // nothing.
        mRun->download({release(3, QStringLiteral("later.sqlite"), QStringLiteral("later.zip"))});
        QVERIFY(runEnds(*mRun));
        QCOMPARE(mRecord->events,
                 (QStringList{QStringLiteral("started"), QStringLiteral("row 3 unpacked"),
                              QStringLiteral("ended")}));
        QVERIFY(mRecord->opened.isEmpty());
    }

    // A run given up half-way (the window closes) stops its transfer at once, reports nothing
    // more and leaves no partial file.
    void anAbandonedRunLeavesNothing() {
        const QByteArray archive = zipOf({{"ui.sqlite", mRelease}});
        // Chunks of size/16 + 1 bytes, 20 ms apart: about 320 ms, time enough to abandon the run
        // mid-transfer.
        mServer->serveSlowly(QStringLiteral("/zips/ui.zip"), archive, archive.size() / 16 + 1, 20);
        QSignalSpy progress(mRun.get(), &DownloadRun::rowProgress);
        mRun->download({release(0, QStringLiteral("ui.sqlite"), QStringLiteral("ui.zip"))});
        QVERIFY(progress.wait(10000));
        // More than the download folder exists, so a partial archive is on disk when the run is
        // dropped.
        QVERIFY(itemsBelow(mVersions).size() > 1);

        // Destroying the run mid-transfer must remove its partial file and emit nothing more into
        // the still-connected recorder.
        mRun.reset();
        QCOMPARE(itemsBelow(mVersions), QStringList{QStringLiteral(".downloads")});
        QCOMPARE(mRecord->events, QStringList{QStringLiteral("started")});
    }

    // Where the update server is on HTTPS, an archive on plain HTTP is refused before any
    // request, and the run ends saying why.
    void plainHttpIsRefusedWhileTheServerUsesHttps() {
        // The update address now names this HTTPS server, while the release URLs still point at
        // mServer over plain HTTP.
        LoopbackServer secure(LoopbackServer::Security::TrustedTls);
        const UpdateServerOverride serverAddress(secure.url(QString()));
        mServer->serve(QStringLiteral("/zips/ui.zip"), zipOf({{"ui.sqlite", mRelease}}));

        mRun->open({release(0, QStringLiteral("ui.sqlite"), QStringLiteral("ui.zip"))});
        QVERIFY(runEnds(*mRun));
        // started, row 0 kept, the failure, ended.
        QCOMPARE(mRecord->events.size(), 4);
        QVERIFY2(mRecord->events[2].startsWith(
                     QStringLiteral("failed: Unable to retrieve database\n\nPlain HTTP is "
                                    "refused for ")),
                 qPrintable(mRecord->events[2]));
        // The refusal happens before connecting, so the plain server saw no request.
        QCOMPARE(mServer->requests(QStringLiteral("/zips/ui.zip")), 0);
        QVERIFY(mRecord->opened.isEmpty());
        QVERIFY(!QFileInfo::exists(versionsFile(QStringLiteral("ui.sqlite"))));
    }

    void archivesThatYieldNoReleaseLeaveNothingBehind_data() {
        QTest::addColumn<QByteArray>("archive");
        const QByteArray other = releaseBytes("Other");
        // The first two entries point outside the folder and the third would overwrite a release
        // already on disk; none of them is the wanted ui.sqlite.
        QTest::newRow("entries climbing out and another release's name")
            << zipOf({{"../ui.sqlite", other},
                      {"../../escaped.sqlite", other},
                      {"neighbour.sqlite", other}});
        QTest::newRow("link named as the database")
            << zipOf({{"ui.sqlite", {}, Entry::Kind::Symlink, "../neighbour.sqlite"}});
        QTest::newRow("entry that is not SQLite") << zipOf({{"ui.sqlite", "plain text"}});
        QTest::newRow("database the viewer could not load")
            << zipOf({{"ui.sqlite", databaseBytes("CREATE TABLE objects (id, name, parent);"
                                                  "INSERT INTO objects VALUES (1, 'A', NULL)")}});
        const QByteArray good = zipOf({{"ui.sqlite", other}});
        // Half an archive, cut mid-entry.
        QTest::newRow("truncated archive") << good.left(good.size() / 2);
        QTest::newRow("inflating past the limit")
            << zipOf({{"ui.sqlite", other + QByteArray(4 << 20, '\0')}});
    }
    void archivesThatYieldNoReleaseLeaveNothingBehind() {
        QFETCH(QByteArray, archive);
        mServer->serve(QStringLiteral("/zips/ui.zip"), archive);
        // The neighbour is the file a hostile entry would try to overwrite; its bytes are compared
        // afterwards.
        ZipFixtures::writeFile(versionsFile(QStringLiteral("neighbour.sqlite")), mRelease);
        // 1 << 20 = 1 MiB, so the padded row's entry is refused while unpacking.
        mRun->setUnpackByteLimit(1 << 20);

        // The second release's archive is missing: the run goes on to it all the same.
        mRun->open({release(0, QStringLiteral("ui.sqlite"), QStringLiteral("ui.zip")),
                    release(1, QStringLiteral("fresh.sqlite"), QStringLiteral("fresh.zip"))});
        QVERIFY(runEnds(*mRun));
        QCOMPARE(
            mRecord->events,
            (QStringList{
                QStringLiteral("started"), QStringLiteral("row 0 kept"),
                QStringLiteral("failed: Failed to extract file ui.zip.\n\n") + supportAdvice,
                QStringLiteral("row 1 kept"),
                QStringLiteral("failed: Failed to download file fresh.zip.\n\n") + supportAdvice,
                QStringLiteral("ended")}));
        // The archive was gone before the message showed, so quitting from it leaves nothing.
        const QStringList onlyTheNeighbour{QStringLiteral(".downloads"),
                                           QStringLiteral("neighbour.sqlite")};
        // The first failure's snapshot shows the archive already removed and the neighbour
        // unharmed.
        QCOMPARE(mRecord->foldersAtFailures.first(), onlyTheNeighbour);
        QCOMPARE(itemsBelow(mVersions), onlyTheNeighbour);
        QCOMPARE(ZipFixtures::readFile(versionsFile(QStringLiteral("neighbour.sqlite"))), mRelease);
        // The folder above the versions folder holds only the versions folder, so no entry escaped
        // one level up.
        QCOMPARE(QDir(mVersions + QStringLiteral("/.."))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("versions")});
        // Nothing arrived, so nothing opens.
        QVERIFY(mRecord->opened.isEmpty());
    }

    // An archive longer than any release it may unpack into is cut off as it arrives, whether
    // its length was announced or its bytes come without end; the idle time-out never would.
    void anArchivePastTheUnpackLimitIsCutOffWhileItArrives_data() {
        QTest::addColumn<QByteArray>("head");
        // The unpack limit set for the run; 0 keeps the usual one.
        QTest::addColumn<qint64>("unpackLimit");
        QTest::addColumn<QString>("bound");
        QTest::newRow("a body without a length that never ends")
            << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") << qint64(1 << 20)
            << "2.00 MiB";
        QTest::newRow("a length announced past the bound")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 67108864\r\n\r\n") << qint64(1 << 20)
            << "2.00 MiB";
        // Refused on its announced length alone, so the usual bound is seen without its bytes.
        QTest::newRow("a length announced past the usual bound")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 107374182400\r\n\r\n") << qint64(0)
            << "4.00 GiB";
    }
    void anArchivePastTheUnpackLimitIsCutOffWhileItArrives() {
        QFETCH(QByteArray, head);
        QFETCH(qint64, unpackLimit);
        QFETCH(QString, bound);
        // 64 << 20 = 64 MiB of 'z' in 64 KiB pieces, far more than any bound here allows.
        const qint64 endless = qint64(64) << 20;
        mServer->serveStream(QStringLiteral("/zips/ui.zip"), head, QByteArray(64 * 1024, 'z'),
                             endless);
        if (unpackLimit != 0)
            mRun->setUnpackByteLimit(unpackLimit);

        mRun->open({release(0, QStringLiteral("ui.sqlite"), QStringLiteral("ui.zip"))});
        QVERIFY(runEnds(*mRun));
        // started, row 0 kept, the size failure, ended.
        QCOMPARE(mRecord->events.size(), 4);
        QCOMPARE(mRecord->events.mid(0, 2),
                 (QStringList{QStringLiteral("started"), QStringLiteral("row 0 kept")}));
        QVERIFY2(mRecord->events[2].startsWith(
                     QStringLiteral("failed: Unable to retrieve database\n\n127.0.0.1 sent a "
                                    "file larger than the %1 this download may take")
                         .arg(bound)),
                 qPrintable(mRecord->events[2]));
        QCOMPARE(mRecord->events[3], QStringLiteral("ended"));
        // Under 16 MiB of the 64 MiB was sent, so the transfer was cut off, not drained.
        QVERIFY(mServer->streamedBytes() < endless / 4);
        // The failure was reported with the partial archive already gone.
        QCOMPARE(mRecord->foldersAtFailures.first(), QStringList{QStringLiteral(".downloads")});
        QCOMPARE(itemsBelow(mVersions), QStringList{QStringLiteral(".downloads")});
        QVERIFY(mRecord->opened.isEmpty());
    }

    // However the catalogue names archives, an archive never lands on a release's file: not
    // on its own release, not on another one, in no letter case.
    void archiveNamesNeverMeetReleases_data() {
        // Each release's "url" here is its archive's name on the test server.
        QTest::addColumn<QList<Release>>("catalogue");
        QTest::addColumn<QStringList>("onDisk");
        QTest::addColumn<QString>("fetched");
        QTest::newRow("archive named as its own release")
            << QList<Release>{{QStringLiteral("1"), QStringLiteral("notes.db"),
                               QStringLiteral("notes.db")}}
            << QStringList{} << QStringLiteral("notes.db");
        QTest::newRow("archive named as another release")
            << QList<Release>{{QStringLiteral("1"), QStringLiteral("guide.db"),
                               QStringLiteral("guide.zip")},
                              {QStringLiteral("2"), QStringLiteral("api.db"),
                               QStringLiteral("guide.db")}}
            << QStringList{QStringLiteral("guide.db")} << QStringLiteral("api.db");
        QTest::newRow("archive named as another release in other letter case")
            << QList<Release>{{QStringLiteral("1"), QStringLiteral("Guide.DB"),
                               QStringLiteral("guide.zip")},
                              {QStringLiteral("2"), QStringLiteral("api.db"),
                               QStringLiteral("GUIDE.db")}}
            << QStringList{QStringLiteral("Guide.DB")} << QStringLiteral("api.db");
        QTest::newRow("archive named as a release on disk only")
            << QList<Release>{{QStringLiteral("1"), QStringLiteral("new.sqlite"),
                               QStringLiteral("mine.sqlite")}}
            << QStringList{QStringLiteral("mine.sqlite")} << QStringLiteral("new.sqlite");
    }
    void archiveNamesNeverMeetReleases() {
        QFETCH(QList<Release>, catalogue);
        QFETCH(QStringList, onDisk);
        QFETCH(QString, fetched);
        const QByteArray kept = releaseBytes("Kept");
        for (const QString& name : onDisk)
            ZipFixtures::writeFile(versionsFile(name), kept);
        std::vector<ReleaseRecord> selection;
        // Only rows whose filename is the fetched one are selected and served, so the run fetches
        // exactly one archive, keeping its catalogue row as rowIndex.
        for (qsizetype row = 0; row < catalogue.size(); ++row) {
            const Release& entry = catalogue[row];
            if (entry.filename != fetched)
                continue;
            mServer->serve(QStringLiteral("/zips/") + entry.url,
                           zipOf({{QFile::encodeName(fetched), mRelease}}));
            selection.push_back(release(int(row), entry.filename, entry.url));
        }

        mRun->open(selection);
        QVERIFY(runEnds(*mRun));
        // No failure, so no archive name made the run refuse or clobber anything.
        QCOMPARE(mRecord->foldersAtFailures.size(), 0);
        QCOMPARE(mRecord->opened, QStringList{versionsFile(fetched)});
        QCOMPARE(ZipFixtures::readFile(versionsFile(fetched)), mRelease);
        for (const QString& name : onDisk)
            QCOMPARE(ZipFixtures::readFile(versionsFile(name)), kept);
        // The folder ends with the disk releases unchanged, the download folder and the fetched
        // release, sorted to match itemsBelow.
        QStringList expected = onDisk + QStringList{QStringLiteral(".downloads"), fetched};
        expected.sort();
        QCOMPARE(itemsBelow(mVersions), expected);
    }

    // Releases already on disk open as they are; only the missing ones are fetched, and a
    // release that has nothing to fetch holds up none behind it.
    void aMixedSelectionFetchesOnlyWhatIsMissing() {
        // Only first.zip and second.zip are served, so a request for any other archive would fail
        // the run.
        mServer->serve(QStringLiteral("/zips/first.zip"), zipOf({{"first.sqlite", mRelease}}));
        mServer->serve(QStringLiteral("/zips/second.zip"), zipOf({{"second.sqlite", mRelease}}));
        for (const char* name : {"here.sqlite", "also-here.sqlite", "mine.sqlite"})
            ZipFixtures::writeFile(versionsFile(QString::fromLatin1(name)), mRelease);

        // Rows 0, 2 and 4 are on disk; row 4 has no URL at all. Rows 1 and 3 must be fetched.
        mRun->open({release(0, QStringLiteral("here.sqlite"), QStringLiteral("here.zip")),
                    release(1, QStringLiteral("first.sqlite"), QStringLiteral("first.zip")),
                    release(2, QStringLiteral("also-here.sqlite"), QStringLiteral("also-here.zip")),
                    release(3, QStringLiteral("second.sqlite"), QStringLiteral("second.zip")),
                    release(4, QStringLiteral("mine.sqlite"))});
        // What comes before the first missing release opens at once.
        QCOMPARE(mRecord->events,
                 (QStringList{QStringLiteral("open: here.sqlite"), QStringLiteral("started")}));
        QVERIFY(runEnds(*mRun));
        // Releases after the first missing one open together at the end, in selection order,
        // including those that were already on disk.
        QCOMPARE(mRecord->events,
                 (QStringList{QStringLiteral("open: here.sqlite"), QStringLiteral("started"),
                              QStringLiteral("row 1 unpacked"), QStringLiteral("row 3 unpacked"),
                              QStringLiteral("open: first.sqlite also-here.sqlite second.sqlite "
                                             "mine.sqlite"),
                              QStringLiteral("ended")}));
        QCOMPARE(mRecord->opened.first(), versionsFile(QStringLiteral("here.sqlite")));
        // Releases already on disk never cause a request, even though they have an archive URL.
        QCOMPARE(mServer->requests(QStringLiteral("/zips/here.zip")), 0);
        QCOMPARE(mServer->requests(QStringLiteral("/zips/also-here.zip")), 0);

        // All on disk now: the selection opens at once, with no run.
        mRecord->events.clear();
        // Both files now exist, so this call opens them at once and starts no run.
        mRun->open({release(1, QStringLiteral("first.sqlite"), QStringLiteral("first.zip")),
                    release(4, QStringLiteral("mine.sqlite"))});
        QCOMPARE(mRecord->events, QStringList{QStringLiteral("open: first.sqlite mine.sqlite")});
        QVERIFY(!mRun->isRunning());
    }

    void fullDiskSaysWhyAndKeepsTheOldRelease() {
        // Small to download, too large to unpack on a disk that holds 256 KiB more.
        mServer->serve(QStringLiteral("/zips/new.zip"),
                       zipOf({{"new.sqlite", mRelease + QByteArray(2 << 20, 'x')}}));
        ZipFixtures::writeFile(versionsFile(QStringLiteral("ui.sqlite")), mRelease);

        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Ignoring SIGXFSZ makes a write past the file size cap fail instead of killing the test
        // process.
        const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = saved;
        // Caps every file this process writes at 256 KiB.
        full.rlim_cur = 256 * 1024;
        setrlimit(RLIMIT_FSIZE, &full);
        mRun->download({release(1, QStringLiteral("new.sqlite"), QStringLiteral("new.zip"))});
        const bool ended = runEnds(*mRun);
        // The cap and the signal handler are restored before the QVERIFY, so a failed wait cannot
        // leave them set for later tests.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
        QVERIFY(ended);

        // started, row 1 kept, the write failure, ended.
        QCOMPARE(mRecord->events.size(), 4);
        QCOMPARE(mRecord->events[1], QStringLiteral("row 1 kept"));
        const QString message = mRecord->events[2];
        QVERIFY2(message.startsWith(QStringLiteral("failed: Failed to extract file new.zip.\n\n"
                                                   "Lorebook could not write the release into")),
                 qPrintable(message));
        QVERIFY(message.endsWith(supportAdvice));
        // The release already on disk keeps its bytes after the failed unpack.
        QCOMPARE(ZipFixtures::readFile(versionsFile(QStringLiteral("ui.sqlite"))), mRelease);
        // No partial release is left beside it; only the download folder and the old release
        // remain.
        QCOMPARE(itemsBelow(mVersions),
                 (QStringList{QStringLiteral(".downloads"), QStringLiteral("ui.sqlite")}));
    }
};

LOREBOOK_CORE_TEST_MAIN(DownloadRunTest)
#include "tst_downloadrun.moc"
