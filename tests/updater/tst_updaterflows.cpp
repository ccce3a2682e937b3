// The version check and the installer download, each on its own over a real loopback server,
// with no window.
#include "Clock.h"
#include "CoreTestMain.h"
#include "InstallerDownload.h"
#include "LoopbackServer.h"
#include "UpdateOffer.h"
#include "UpdaterFixtures.h"
#include "VersionCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace UpdaterFixtures;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Owner and permission bits of what is at `path`, links not followed.
struct Ownership {
    uint owner = 0;
    uint permissions = 0;
};
Ownership ownershipOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {uint(-1), 0};
    return {uint(info.st_uid), uint(info.st_mode & 0777)};
}

// The disk takes no more than `bytes` per file while it lives, as a full disk would.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        mSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = mSaved;
        full.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mSavedHandler);
    }
    Q_DISABLE_COPY_MOVE(FullDisk)

private:
    rlimit mSaved{};
    void (*mSavedHandler)(int) = nullptr;
};

// What a check answered, in words a failure message shows: "up to date", or the version
// offered.
QStringList said(const QList<CheckAnswer>& answers) {
    QStringList words;
    for (const CheckAnswer& answer : answers) {
        const auto* offer = std::get_if<UpdateOffer>(&answer);
        words.append(offer ? offer->version : QStringLiteral("up to date"));
    }
    return words;
}

// An installer download from a real loopback server into a folder of its own that does not
// exist yet: the download makes it. The desktop that opens the installer is played by a list
// of the files it was given.
struct Installer {
    LoopbackServer server;
    QTemporaryDir downloads;
    QStringList opened;
    bool desktopOpens = true;
    std::unique_ptr<InstallerDownload> download;
    std::unique_ptr<DownloadRecord> record;

    explicit Installer(LoopbackServer::Security security = LoopbackServer::Security::Plain)
        : server(security) {}

    InstallerDownload& make(const QString& address, bool useActualFilename = true,
                            const QString& checksum = {}) {
        UpdateOffer offer;
        offer.version = QStringLiteral("1.2.3 (BUILD 16)");
        offer.downloadAddress = address;
        offer.downloadSha256 = checksum;
        record.reset();
        download = std::make_unique<InstallerDownload>(offer, folder(), useActualFilename,
                                                       [this](const QString& file) {
                                                           opened.append(file);
                                                           return desktopOpens;
                                                       });
        record = std::make_unique<DownloadRecord>(*download);
        return *download;
    }
    InstallerDownload& make() { return make(server.url(installerPath).toString()); }

    QString folder() const { return downloads.filePath(QStringLiteral("Tesslware Downloads")); }
    // Every file in the download folder, hidden partial files included.
    QStringList files() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// Answers `path` with the head of an installer and then, when `trickle` is set, a kilobyte of
// its body every 10 ms, never all of it; otherwise nothing at all. `arrived` hears of the
// request and `gone` of the client going away. The waits must outlive the server.
void serveWithoutEnd(LoopbackServer& server, const QString& path, bool trickle, EventWait& arrived,
                     EventWait& gone) {
    server.handle(path, [&arrived, &gone, trickle](const QHttpServerRequest&, QTcpSocket* socket) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [&gone] { gone.done(); });
        if (trickle) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000000\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket,
                             [socket] { socket->write(QByteArray(1024, 'x')); });
            timer->start(10);
        }
        arrived.done();
    });
}

} // namespace

class UpdaterFlowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // -- The version check --------------------------------------------------------------------

    // One answer per entry that names this application: an offer only for a newer build with
    // an installer for this platform; one "up to date" for a feed that cannot be had or read.
    void theCheckAnswersForEachEntryOfThisApplication_data() {
        QTest::addColumn<QString>("servedAt");
        // "refused" for no server; otherwise the feed's entries (their elements).
        QTest::addColumn<QByteArrayList>("entries");
        QTest::addColumn<QByteArray>("entryName");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QStringList>("answers");
        const QByteArray name = appName.toUtf8();
        const QString build16 = QStringLiteral("1.2.3 (BUILD 16)");
        const QStringList upToDate{QStringLiteral("up to date")};
        // Stands for this server's installer address, filled in by the test.
        const QByteArray installer = "INSTALLER";
        QTest::newRow("16 against 15")
            << feedPath << QByteArrayList{versionElements("16") + installer} << name << 3
            << QStringList{build16};
        QTest::newRow("15 against 15: not newer")
            << feedPath << QByteArrayList{versionElements("15") + installer} << name << 3
            << upToDate;
        QTest::newRow("16.9 reads 16")
            << feedPath << QByteArrayList{versionElements("16.9") + installer} << name << 3
            << QStringList{build16};
        QTest::newRow("application name in capitals")
            << feedPath << QByteArrayList{versionElements("16") + installer} << name.toUpper() << 3
            << QStringList{build16};
        QTest::newRow("a beta build reads the beta feed")
            << betaFeedPath << QByteArrayList{versionElements("16") + installer} << name << 2
            << QStringList{build16};
        QTest::newRow("a final build does not read the beta feed")
            << betaFeedPath << QByteArrayList{versionElements("16") + installer} << name << 3
            << upToDate;
        QTest::newRow("no entry for this application")
            << feedPath << QByteArrayList{versionElements("16") + installer}
            << QByteArray("Tesselware Icon Studio") << 3 << QStringList{};
        QTest::newRow("newer, but no installer for this platform")
            << feedPath
            << QByteArrayList{versionElements("16") +
                              "<OSXDownload>https://example.test/Lorebook.dmg</OSXDownload>"}
            << name << 3 << upToDate;
        QTest::newRow("each entry answers, in order")
            << feedPath
            << QByteArrayList{versionElements("14") + installer, versionElements("16") + installer}
            << name << 3 << QStringList{QStringLiteral("up to date"), build16};
        QTest::newRow("not XML") << feedPath << QByteArrayList{} << name << 3 << upToDate;
        QTest::newRow("connection refused")
            << "refused" << QByteArrayList{} << name << 3 << upToDate;
    }
    void theCheckAnswersForEachEntryOfThisApplication() {
        QFETCH(QString, servedAt);
        QFETCH(QByteArrayList, entries);
        QFETCH(QByteArray, entryName);
        QFETCH(int, stage);
        QFETCH(QStringList, answers);

        LoopbackServer server;
        QUrl base = server.url(serverFolder);
        if (servedAt == QLatin1String("refused")) {
            base = LoopbackServer::refusedUrl(serverFolder);
        } else if (entries.isEmpty()) {
            server.serve(servedAt, "<Applications><Application AppName=");
        } else {
            for (QByteArray& elements : entries)
                elements.replace("INSTALLER", linuxDownload(server));
            server.serve(servedAt, feed(entries, entryName), 200, "application/xml");
        }
        RunningVersion version = running;
        version.releaseStage = stage;
        const VersionCheck check(appName, base.toString(), version);

        const QList<CheckAnswer> answered = check.answers();
        QCOMPARE(said(answered), answers);
        if (servedAt != QLatin1String("refused"))
            QCOMPARE(server.requests(servedAt), stage == 2 || servedAt == feedPath ? 1 : 0);
        for (const CheckAnswer& answer : answered) {
            if (const auto* offer = std::get_if<UpdateOffer>(&answer)) {
                QCOMPARE(offer->changes, QStringLiteral("Faster search."));
                QCOMPARE(offer->downloadAddress, server.url(installerPath).toString());
                QCOMPARE(offer->downloadSha256, QString());
            }
        }
    }

    void anOfferCarriesTheInstallersChecksum() {
        LoopbackServer server;
        server.serve(feedPath, feed({versionElements("16") + linuxDownload(server) +
                                     "<LinuxSHA256> ABCD </LinuxSHA256>"}));
        const QList<CheckAnswer> answers =
            VersionCheck(appName, server.url(serverFolder).toString(), running).answers();
        QCOMPARE(answers.size(), 1);
        QCOMPARE(std::get<UpdateOffer>(answers.first()).downloadSha256, QStringLiteral("ABCD"));
    }

    // A server that accepts the connection and never answers holds the check for its wait and
    // no longer. The wait runs on the program's clock: the test steps it to the wait's last
    // moment, where the check still waits, and then past it.
    void aServerThatNeverAnswersIsGivenUpAfterTheWait() {
        // Declared before the server, whose handler uses them.
        ManualClock clock;
        const qint64 started = clock.now();
        bool checked = false;
        bool waitingAtItsLastMoment = false;
        LoopbackServer server;
        server.handle(feedPath, [&](const QHttpServerRequest&, QTcpSocket*) {
            clock.advanceMilliseconds(VersionCheck::feedWait.count() - 1);
            // Runs in the check's wait while it lasts, else once the check is over.
            QTimer::singleShot(0, &server, [&] {
                waitingAtItsLastMoment = !checked;
                clock.advanceMilliseconds(1);
            });
        });
        const VersionCheck check(appName, server.url(serverFolder).toString(), running);
        const QList<CheckAnswer> answers = check.answers();
        checked = true;
        QCOMPARE(said(answers), QStringList{QStringLiteral("up to date")});
        QCOMPARE(server.requests(feedPath), 1);
        QVERIFY(waitingAtItsLastMoment);
        QCOMPARE(std::chrono::microseconds(clock.now() - started), VersionCheck::feedWait);
    }

    // -- The installer download ---------------------------------------------------------------

    void theInstallerArrivesAndIsHandedToTheDesktop_data() {
        QTest::addColumn<QString>("servedAt");
        QTest::addColumn<bool>("useActualFilename");
        QTest::addColumn<bool>("withChecksum");
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("under its own name")
            << installerPath << true << false << "Lorebook-1.2.3.deb";
        QTest::newRow("UseActualFilename off")
            << installerPath << false << false << "MacInstaller.dmg";
        QTest::newRow("with a matching checksum, in capitals")
            << installerPath << true << true << "Lorebook-1.2.3.deb";
        QTest::newRow("a hidden name is not used")
            << "/updater/lorebook/installer/.bashrc" << true << false << "MacInstaller.dmg";
    }
    void theInstallerArrivesAndIsHandedToTheDesktop() {
        QFETCH(QString, servedAt);
        QFETCH(bool, useActualFilename);
        QFETCH(bool, withChecksum);
        QFETCH(QString, savedAs);

        Installer installer;
        const QByteArray body = installerBytes();
        installer.server.serve(servedAt, body);
        InstallerDownload& download =
            installer.make(installer.server.url(servedAt).toString(), useActualFilename,
                           withChecksum ? sha256(body).toUpper() : QString());
        QCOMPARE(download.start(), QString());
        QVERIFY(download.isRunning());
        QVERIFY(installer.record->waitForEndings(1));

        const QString saved = QDir(installer.folder()).filePath(savedAs);
        QCOMPARE(installer.record->failures(), QStringList{});
        QCOMPARE(installer.record->handedOver(), QStringList{saved});
        QCOMPARE(installer.opened, QStringList{saved});
        QCOMPARE(installer.files(), QStringList{savedAs});
        QCOMPARE(readFile(saved), body);
        QVERIFY(!download.isRunning());
        QVERIFY(!installer.record->progress().isEmpty());
        QCOMPARE(installer.record->progress().last(), std::pair(body.size(), body.size()));
        QCOMPARE(ownershipOf(installer.folder()).permissions, 0700u);
    }

    // Whatever keeps the installer from arriving or opening is reported with the reason, and
    // nothing half-done stays; starting again fetches it anew.
    void aFailedDownloadSaysWhyAndMayBeStartedAgain_data() {
        QTest::addColumn<QString>("answer");
        // Words the reason holds.
        QTest::addColumn<QString>("reason");
        // Whether a second start, against a server that now serves the installer, gets it
        // (the installer is on the test's own server and the check passes).
        QTest::addColumn<bool>("retryArrives");
        QTest::newRow("not found") << "404"
                                   << "status 404" << true;
        QTest::newRow("redirect, not followed") << "302"
                                                << "status 302" << true;
        QTest::newRow("no content") << "204"
                                    << "status 204" << true;
        QTest::newRow("checksum mismatch") << "checksum"
                                           << "not the installer" << false;
        QTest::newRow("connection refused") << "refused"
                                            << "refused" << false;
        QTest::newRow("connection closed mid-way") << "cut"
                                                   << "closed" << true;
        QTest::newRow("untrusted certificate") << "tls"
                                               << "certificate" << false;
        QTest::newRow("silence past the idle time-out") << "quiet"
                                                        << "sent nothing for 60 s" << true;
        QTest::newRow("full disk") << "disk"
                                   << "Cannot write" << true;
        QTest::newRow("a body without a length that never ends")
            << "endless"
            << "larger than the 1.00 MiB" << true;
        // Refused on its announced length alone, so the usual bound is seen without its bytes.
        QTest::newRow("a length announced past the usual bound")
            << "announced"
            << "larger than the 2.00 GiB" << true;
        QTest::newRow("the desktop cannot open it") << "desktop"
                                                    << "could not open" << true;
    }
    void aFailedDownloadSaysWhyAndMayBeStartedAgain() {
        QFETCH(QString, answer);
        QFETCH(QString, reason);
        QFETCH(bool, retryArrives);
        // Before the server, which may still report its client going while it is destroyed.
        EventWait arrived;
        EventWait gone;
        Installer installer;
        LoopbackServer& server = installer.server;
        const QByteArray body = installerBytes();
        const QString elsewhere = QStringLiteral("/updater/lorebook/installer/elsewhere.deb");
        server.serve(elsewhere, body);
        QString address = server.url(installerPath).toString();
        QString checksum;
        std::unique_ptr<LoopbackServer> untrusted;
        std::optional<ManualClock> clock;
        std::optional<FullDisk> fullDisk;
        if (answer == QLatin1String("404")) {
            server.serve(installerPath, "gone", 404, "text/plain");
        } else if (answer == QLatin1String("302")) {
            server.serveRaw(installerPath,
                            "HTTP/1.1 302 Found\r\nLocation: " + server.url(elsewhere).toEncoded() +
                                "\r\nContent-Length: 0\r\n\r\n",
                            false);
        } else if (answer == QLatin1String("204")) {
            server.serveRaw(installerPath, "HTTP/1.1 204 No Content\r\n\r\n", false);
        } else if (answer == QLatin1String("checksum")) {
            server.serve(installerPath, body);
            checksum = sha256("something else");
        } else if (answer == QLatin1String("refused")) {
            address = LoopbackServer::refusedUrl(installerPath).toString();
        } else if (answer == QLatin1String("cut")) {
            server.serveRaw(installerPath,
                            "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nonly a part", true);
        } else if (answer == QLatin1String("tls")) {
            untrusted = std::make_unique<LoopbackServer>(LoopbackServer::Security::UntrustedTls);
            untrusted->serve(installerPath, body);
            address = untrusted->url(installerPath).toString();
        } else if (answer == QLatin1String("quiet")) {
            serveWithoutEnd(server, installerPath, false, arrived, gone);
            clock.emplace();
        } else if (answer == QLatin1String("endless") || answer == QLatin1String("announced")) {
            // Past the bound, with bytes coming all the time: the idle time-out never ends it.
            server.serveStream(
                installerPath,
                answer == QLatin1String("endless")
                    ? QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")
                    : QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 107374182400\r\n\r\n"),
                QByteArray(64 * 1024, 'x'), qint64(64) << 20);
        } else if (answer == QLatin1String("disk")) {
            server.serve(installerPath, body);
            fullDisk.emplace(16 * 1024);
        } else {
            server.serve(installerPath, body);
            installer.desktopOpens = false;
        }
        InstallerDownload& download = installer.make(address, true, checksum);
        if (answer == QLatin1String("endless"))
            download.setByteLimit(1 << 20);
        QCOMPARE(download.start(), QString());
        if (clock) {
            QVERIFY(arrived.wait());
            clock->advanceMilliseconds(59'999);
            QCoreApplication::processEvents();
            QCOMPARE(installer.record->endings(), 0);
            clock->advanceMilliseconds(1);
        }

        QVERIFY(installer.record->waitForEndings(1));
        fullDisk.reset();
        QCOMPARE(installer.record->handedOver(), QStringList{});
        QCOMPARE(installer.record->failures().size(), 1);
        const QString shownReason = installer.record->failures().first();
        QVERIFY2(shownReason.contains(reason, Qt::CaseInsensitive), qPrintable(shownReason));
        QVERIFY(!download.isRunning());
        QCOMPARE(server.requests(elsewhere), 0);
        QVERIFY(server.streamedBytes() < (qint64(16) << 20));
        if (installer.desktopOpens) {
            QCOMPARE(installer.opened, QStringList{});
            QCOMPARE(installer.files(), QStringList{});
        } else {
            // The installer arrived whole and checked; it stays for the user to open.
            const QString saved =
                QDir(installer.folder()).filePath(QFileInfo(installerPath).fileName());
            QCOMPARE(installer.opened, QStringList{saved});
            QVERIFY(shownReason.contains(saved));
            QCOMPARE(readFile(saved), body);
        }

        // Started again, against a server that now serves the installer.
        installer.opened.clear();
        installer.desktopOpens = true;
        server.serve(installerPath, body);
        QCOMPARE(download.start(), QString());
        QVERIFY(installer.record->waitForEndings(2));
        if (retryArrives) {
            QCOMPARE(installer.record->handedOver().size(), 1);
            QCOMPARE(installer.opened, installer.record->handedOver());
            QCOMPARE(readFile(installer.opened.first()), body);
            return;
        }
        QCOMPARE(installer.record->failures().size(), 2);
        QCOMPARE(installer.opened, QStringList{});
    }

    // Whoever had a hand in the download folder before the download: another user who made
    // it, or links left in it while it was open to all. The installer opened is the one that
    // arrived, checked, in a folder only this user can enter; nothing else is written.
    void theInstallerNeverGoesThroughWhatOthersLeftInItsWay_data() {
        QTest::addColumn<QString>("prepared");
        QTest::addColumn<bool>("sameFolder");
        QTest::newRow("a link in place of the download folder") << "link" << false;
        QTest::newRow("links in our own folder, left open to everyone") << "open" << true;
        QTest::newRow("another user's folder holding links") << "foreign" << false;
    }
    void theInstallerNeverGoesThroughWhatOthersLeftInItsWay() {
        QFETCH(QString, prepared);
        QFETCH(bool, sameFolder);
        Installer installer;
        QTemporaryDir theirs;
        QTemporaryDir userFiles;
        const QString victim = userFiles.filePath(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(victim, "the user's own notes"));
        QString plantIn = installer.folder();
        if (prepared == QLatin1String("link")) {
            QVERIFY(QFile::link(theirs.path(), installer.folder()));
            plantIn = theirs.path();
        } else {
            QVERIFY(QDir().mkdir(installer.folder()));
            QFile::setPermissions(installer.folder(), QFileDevice::Permissions(0x7777));
        }
        for (const char* name : {"Lorebook-1.2.3.deb", ".Lorebook-1.2.3.deb.part"})
            QVERIFY(QFile::link(victim, QDir(plantIn).filePath(QLatin1String(name))));
        const QStringList planted = QDir(plantIn).entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
        if (prepared == QLatin1String("foreign") &&
            ::lchown(QFile::encodeName(installer.folder()).constData(), 54321, 54321) != 0)
            QSKIP("giving a folder to another user needs root");

        const QByteArray body = installerBytes();
        installer.server.serve(installerPath, body);
        InstallerDownload& download =
            installer.make(installer.server.url(installerPath).toString(), true, sha256(body));
        QCOMPARE(download.start(), QString());
        QVERIFY(installer.record->waitForEndings(1));

        QCOMPARE(readFile(victim), QByteArray("the user's own notes"));
        QCOMPARE(installer.opened.size(), 1);
        const QFileInfo opened(installer.opened.first());
        QCOMPARE(opened.fileName(), QStringLiteral("Lorebook-1.2.3.deb"));
        QVERIFY(!opened.isSymLink());
        QCOMPARE(opened.canonicalFilePath(), opened.absoluteFilePath());
        QCOMPARE(readFile(opened.filePath()), body);
        QCOMPARE(opened.absolutePath() == installer.folder(), sameFolder);
        const Ownership folder = ownershipOf(opened.absolutePath());
        QCOMPARE(folder.owner, uint(::geteuid()));
        QCOMPARE(folder.permissions, 0700u);
        if (!sameFolder)
            QCOMPARE(QDir(plantIn).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot),
                     planted);
    }

    // Cancelled, the transfer stops on the wire, no partial file stays and nothing more is
    // reported, also when the cancel comes before the first progress report.
    void aCancelledDownloadStopsAndReportsNothing_data() {
        QTest::addColumn<bool>("afterProgress");
        QTest::newRow("while the installer arrives") << true;
        QTest::newRow("before the first progress report") << false;
    }
    void aCancelledDownloadStopsAndReportsNothing() {
        QFETCH(bool, afterProgress);
        EventWait arrived;
        EventWait gone;
        Installer installer;
        serveWithoutEnd(installer.server, installerPath, true, arrived, gone);
        InstallerDownload& download = installer.make();
        QSignalSpy progress(&download, &InstallerDownload::progress);
        QCOMPARE(download.start(), QString());
        QVERIFY(arrived.wait());
        if (afterProgress)
            QVERIFY(progress.wait());
        QVERIFY(download.isRunning());

        download.cancel();
        QVERIFY(!download.isRunning());
        QCOMPARE(installer.files(), QStringList{});
        QVERIFY(gone.wait());
        QCoreApplication::processEvents();
        QCOMPARE(installer.record->endings(), 0);
        QCOMPARE(installer.opened, QStringList{});
        QCOMPARE(progress.isEmpty(), !afterProgress);
    }

    // A second start while the installer arrives changes nothing: the transfer under way goes
    // on, and no second request is made.
    void aStartWhileTheInstallerArrivesChangesNothing() {
        EventWait arrived;
        EventWait gone;
        Installer installer;
        serveWithoutEnd(installer.server, installerPath, true, arrived, gone);
        InstallerDownload& download = installer.make();
        QSignalSpy progress(&download, &InstallerDownload::progress);
        QCOMPARE(download.start(), QString());
        QVERIFY(arrived.wait());
        QCOMPARE(download.start(), QString());
        // A tenth of a second at least: time enough for a second request to arrive.
        QVERIFY(progress.wait());
        QVERIFY(download.isRunning());
        QCOMPARE(installer.server.requests(installerPath), 1);
        QCOMPARE(installer.record->endings(), 0);
        download.cancel();
    }

    // Refused before any traffic, with the reason; nothing is written, not even the folder.
    void anAddressTheProgramMayNotUseIsRefusedBeforeAnyTraffic_data() {
        QTest::addColumn<bool>("onThisMachine");
        QTest::addColumn<QString>("reason");
        QTest::newRow("plain HTTP to another computer") << false << "Plain HTTP";
        QTest::newRow("plain HTTP to this machine while the update server is on HTTPS")
            << true << "Plain HTTP";
    }
    void anAddressTheProgramMayNotUseIsRefusedBeforeAnyTraffic() {
        QFETCH(bool, onThisMachine);
        QFETCH(QString, reason);
        Installer installer;
        installer.server.serve(installerPath, installerBytes());
        const UpdateServerOverride server(onThisMachine
                                              ? QUrl(QStringLiteral("https://127.0.0.1:8443"))
                                              : installer.server.url({}));
        InstallerDownload& download =
            installer.make(onThisMachine ? installer.server.url(installerPath).toString()
                                         : QStringLiteral("http://updates.example.test/a.deb"));
        const QString refusal = download.start();
        QVERIFY2(refusal.contains(reason), qPrintable(refusal));
        QVERIFY(!download.isRunning());
        QCoreApplication::processEvents();
        QCOMPARE(installer.record->endings(), 0);
        QCOMPARE(installer.server.requests(installerPath), 0);
        QVERIFY(!QFileInfo::exists(installer.folder()));
    }
};

LOREBOOK_CORE_TEST_MAIN(UpdaterFlowsTest)
#include "tst_updaterflows.moc"
