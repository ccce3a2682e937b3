#include "Clock.h"
#include "FileDownload.h"
#include "LoopbackServer.h"
#include "PaintWatch.h"
#include "ProcessMemory.h"
#include "TestMain.h"
#include "TestSystem.h"
#include "UpdaterWindow.h"
#include "VersionChecker.h"
#include "WidgetTesting.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>

#include <csignal>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString appName = QStringLiteral("Tesselware Documentation Viewer");
const RunningVersion running{1, 0, 1, 15, 3};
const QString feedPath = QStringLiteral("/updater/lorebook/applications.xml");
const QString betaFeedPath = QStringLiteral("/updater/lorebook/beta/applications.xml");
const QString installerPath = QStringLiteral("/updater/lorebook/installer/Lorebook-1.2.3.deb");
const QString downloadError = QStringLiteral("Error locating download file.");
const QString quitNotice = QStringLiteral("Tesselware Documentation Viewer will quit and open the "
                                          "update package when the download is complete.");

QByteArray feed(const QByteArray& elements, const QByteArray& name = appName.toUtf8()) {
    return "<?xml version=\"1.0\"?>\n<Applications>\n  <Application AppName=\"" + name + "\">\n" +
           elements + "\n  </Application>\n</Applications>\n";
}

QByteArray versionElements(const QByteArray& build) {
    return "<CurrentMajorVersion>1</CurrentMajorVersion><CurrentMinorVersion>2"
           "</CurrentMinorVersion><CurrentBugVersion>3</CurrentBugVersion>"
           "<CurrentBuildVersion>" +
           build + "</CurrentBuildVersion><Changes>Faster search.</Changes>";
}

QByteArray linuxDownload(const LoopbackServer& server) {
    return "<LinuxDownload>" + server.url(installerPath).toEncoded() + "</LinuxDownload>";
}

QByteArray installerBytes() {
    QByteArray bytes;
    for (int index = 0; index < 96 * 1024; ++index)
        bytes.append(char('a' + index % 26));
    return bytes;
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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

QString sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

template <typename Widget> Widget* child(QWidget& window, const char* name) {
    auto* widget = window.findChild<Widget*>(QLatin1String(name));
    if (!widget)
        qFatal("the window has no %s", name);
    return widget;
}

QString labelText(QWidget& window, const char* name) {
    return child<QLabel>(window, name)->text();
}

// A key as the keyboard delivers it: to the focused control first, from there up to the window.
void press(QWidget& window, Qt::Key key) {
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && focused->window() == &window ? focused : &window, key);
}

// An update window over a real loopback server, saving into a folder of its own that does not
// exist yet: the window makes it when the download starts.
struct Offer {
    TestSystem system;
    LoopbackServer server;
    QTemporaryDir downloads;
    std::unique_ptr<UpdaterWindow> window;

    explicit Offer(LoopbackServer::Security security = LoopbackServer::Security::Plain)
        : server(security) {}

    // A shown update window; one that does not become active fails the test.
    UpdaterWindow& open(const QString& address, bool useActualFilename = true,
                        const QString& checksum = {}) {
        window = std::make_unique<UpdaterWindow>(
            QStringLiteral("1.2.3 (BUILD 16)"), QStringLiteral("Faster search."), address, appName,
            QImage(), folder(), useActualFilename, running, checksum);
        window->show();
        if (!QTest::qWaitForWindowActive(window.get()))
            QTest::qFail("the update window did not become active", __FILE__, __LINE__);
        return *window;
    }
    UpdaterWindow& open(bool useActualFilename = true, const QString& checksum = {}) {
        return open(server.url(installerPath).toString(), useActualFilename, checksum);
    }
    QString folder() const { return downloads.filePath(QStringLiteral("Tesslware Downloads")); }
    // Every file in the download folder, hidden partial files included.
    QStringList files() const {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

} // namespace

class UpdaterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyANewerBuildIsOffered_data() {
        QTest::addColumn<QString>("servedAt");
        QTest::addColumn<QByteArray>("elements");
        QTest::addColumn<QByteArray>("entryName");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("offered");
        const QString build16 = QStringLiteral("New Version: 1.2.3 (BUILD 16)");
        const QByteArray name = appName.toUtf8();
        QTest::newRow("16 against 15") << feedPath << versionElements("16") << name << 3 << build16;
        QTest::newRow("15 against 15: not newer")
            << feedPath << versionElements("15") << name << 3 << "";
        QTest::newRow("16.9 reads 16")
            << feedPath << versionElements("16.9") << name << 3 << build16;
        QTest::newRow("application name in capitals")
            << feedPath << versionElements("16") << name.toUpper() << 3 << build16;
        QTest::newRow("a beta build reads the beta feed")
            << betaFeedPath << versionElements("16") << name << 2 << build16;
        QTest::newRow("a final build does not read the beta feed")
            << betaFeedPath << versionElements("16") << name << 3 << "";
        QTest::newRow("no entry for this application")
            << feedPath << versionElements("16") << QByteArray("Tesselware Icon Studio") << 3 << "";
    }
    void onlyANewerBuildIsOffered() {
        QFETCH(QString, servedAt);
        QFETCH(QByteArray, elements);
        QFETCH(QByteArray, entryName);
        QFETCH(int, stage);
        QFETCH(QString, offered);

        TestSystem system;
        LoopbackServer server;
        server.serve(servedAt, feed(elements + linuxDownload(server), entryName), 200,
                     "application/xml");
        QString yourVersion, newVersion, notes;
        system.modalWindowHandler = [&](QDialog& window) {
            yourVersion = labelText(window, "labelCurrentVersion");
            newVersion = labelText(window, "labelNewVersion");
            notes = child<QTextEdit>(window, "ChangesArea")->toPlainText();
        };

        RunningVersion version = running;
        version.releaseStage = stage;
        VersionChecker checker(appName, server.url(QStringLiteral("/updater/lorebook")).toString(),
                               QImage(), version);
        checker.CheckForNewVersion(true);

        QCOMPARE(server.requests(servedAt), stage == 2 || servedAt == feedPath ? 1 : 0);
        QVERIFY(system.messages.isEmpty());
        if (offered.isEmpty()) {
            QVERIFY(system.modalWindows.isEmpty());
            return;
        }
        QCOMPARE(system.modalWindows, QStringList{appName});
        QCOMPARE(yourVersion, QStringLiteral("Your Version: 1.0.1 (BUILD 15)"));
        QCOMPARE(newVersion, offered);
        QCOMPARE(notes, QStringLiteral("Faster search."));
    }

    void aNewerBuildWithoutAnInstallerForThisPlatformOffersNothing() {
        TestSystem system;
        LoopbackServer server;
        server.serve(feedPath,
                     feed(versionElements("16") +
                          "<OSXDownload>https://example.test/Lorebook.dmg</OSXDownload>"));
        VersionChecker checker(appName, server.url(QStringLiteral("/updater/lorebook")).toString(),
                               QImage(), running);
        checker.CheckForNewVersion(true);
        QVERIFY(system.modalWindows.isEmpty());
        QVERIFY(system.messages.isEmpty());
    }

    // Only a check that is not quiet says anything, and then in the same words whether the
    // program is up to date or the server could not be asked.
    void theCheckThatIsNotQuietSaysSo_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("told");
        QTest::newRow("up to date") << "build 15" << true;
        QTest::newRow("connection refused") << "refused" << true;
        QTest::newRow("not XML") << "garbage" << true;
        QTest::newRow("no entry for this application") << "other entry" << false;
    }
    void theCheckThatIsNotQuietSaysSo() {
        QFETCH(QString, answer);
        QFETCH(bool, told);
        for (const bool silent : {true, false}) {
            TestSystem system;
            LoopbackServer server;
            QUrl base = server.url(QStringLiteral("/updater/lorebook"));
            if (answer == QLatin1String("build 15"))
                server.serve(feedPath, feed(versionElements("15") + linuxDownload(server)));
            else if (answer == QLatin1String("refused"))
                base = LoopbackServer::refusedUrl(QStringLiteral("/updater/lorebook"));
            else if (answer == QLatin1String("garbage"))
                server.serve(feedPath, "<Applications><Application AppName=");
            else
                server.serve(feedPath, feed(versionElements("16"), "Someone Else"));

            VersionChecker checker(appName, base.toString(), QImage(), running);
            checker.CheckForNewVersion(silent);
            QVERIFY(system.modalWindows.isEmpty());
            QCOMPARE(
                system.messages,
                told && !silent
                    ? QStringList{appName + QStringLiteral(": You have the most recent version of "
                                                           "Tesselware Documentation Viewer.")}
                    : QStringList{});
        }
    }

    // A server that accepts the connection and never answers holds the check for the bound
    // and no longer. This waits in real network time, once.
    void aServerThatNeverAnswersIsGivenUpQuietly() {
        TestSystem system;
        LoopbackServer server;
        server.serveSilence(feedPath);
        VersionChecker checker(appName, server.url(QStringLiteral("/updater/lorebook")).toString(),
                               QImage(), running);
        QElapsedTimer clock;
        clock.start();
        checker.CheckForNewVersion(true);
        const qint64 waited = clock.elapsed();
        QCOMPARE(server.requests(feedPath), 1);
        QVERIFY2(waited >= 2500 && waited < 6000, qPrintable(QString::number(waited)));
        QVERIFY(system.messages.isEmpty());
        QVERIFY(system.modalWindows.isEmpty());
    }

    void theWindowShowsTheOffer() {
        Offer offer;
        QImage logo(200, 40, QImage::Format_ARGB32);
        logo.fill(Qt::red);
        UpdaterWindow window(QStringLiteral("1.2.3 (BUILD 16)"), QStringLiteral("Faster search."),
                             offer.server.url(installerPath).toString(), appName, logo,
                             offer.folder(), true, running);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(window.windowTitle(), appName);
        QCOMPARE(window.size(), QSize(600, 448));
        QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(labelText(window, "UpdateLabel"), QStringLiteral("There is an update available"));
        QCOMPARE(labelText(window, "labelCurrentVersion"),
                 QStringLiteral("Your Version: 1.0.1 (BUILD 15)"));
        QCOMPARE(labelText(window, "labelNewVersion"),
                 QStringLiteral("New Version: 1.2.3 (BUILD 16)"));
        QCOMPARE(labelText(window, "DownloadLabel"),
                 QStringLiteral("Tesselware Documentation Viewer will quit and open the update "
                                "package when the download is complete."));
        QCOMPARE(child<QStackedWidget>(window, "PagePanel1")->currentIndex(), 0);
        for (const char* badge : {"buttonDownload", "buttonCancel"})
            QCOMPARE(child<QWidget>(window, badge)->cursor().shape(), Qt::PointingHandCursor);

        const QImage shot = window.grab().toImage();
        QVERIFY(WidgetTesting::nearColour(shot.pixelColor(100, 300), QColor(0x25, 0x96, 0xBE)));
        QVERIFY(WidgetTesting::nearColour(shot.pixelColor(420, 300), QColor(0xFF, 0xFF, 0xFE)));
        // The logo, scaled to the panel less its margins, covers the panel's middle but not
        // its edges.
        QVERIFY(WidgetTesting::nearColour(shot.pixelColor(117, 51), QColor(Qt::red)));
        QVERIFY(WidgetTesting::nearColour(shot.pixelColor(10, 51), QColor(0x25, 0x96, 0xBE)));
    }

    void returnDownloadsOpensTheInstallerAndQuits_data() {
        QTest::addColumn<QString>("servedAt");
        QTest::addColumn<bool>("useActualFilename");
        QTest::addColumn<bool>("withChecksum");
        QTest::addColumn<QString>("savedAs");
        QTest::newRow("under its own name")
            << installerPath << true << false << "Lorebook-1.2.3.deb";
        QTest::newRow("UseActualFilename off")
            << installerPath << false << false << "MacInstaller.dmg";
        QTest::newRow("with a matching checksum")
            << installerPath << true << true << "Lorebook-1.2.3.deb";
        QTest::newRow("a hidden name is not used")
            << "/updater/lorebook/installer/.bashrc" << true << false << "MacInstaller.dmg";
    }
    void returnDownloadsOpensTheInstallerAndQuits() {
        QFETCH(QString, servedAt);
        QFETCH(bool, useActualFilename);
        QFETCH(bool, withChecksum);
        QFETCH(QString, savedAs);

        Offer offer;
        const QByteArray body = installerBytes();
        offer.server.serve(servedAt, body);
        UpdaterWindow& window = offer.open(offer.server.url(servedAt).toString(), useActualFilename,
                                           withChecksum ? sha256(body).toUpper() : QString());
        press(window, Qt::Key_Return);
        QCOMPARE(child<QStackedWidget>(window, "PagePanel1")->currentIndex(), 1);
        QTRY_COMPARE(offer.system.quitRequests, 1);

        const QString saved = QDir(offer.folder()).filePath(savedAs);
        QCOMPARE(offer.system.openedUrls, QList<QUrl>{QUrl::fromLocalFile(saved)});
        QCOMPARE(offer.files(), QStringList{savedAs});
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
        QVERIFY(!window.isVisible());
    }

    // Whatever keeps the installer from arriving, the window says so, with the reason, and
    // stays on its progress page with its controls: Download tries again, Cancel closes.
    void aFailedDownloadSaysWhyAndGivesTheControlsBack_data() {
        QTest::addColumn<QString>("answer");
        // Words the reason under the error text holds.
        QTest::addColumn<QString>("reason");
        // Whether Download, pressed again against a server that now serves the installer,
        // gets it (the installer is on the test's own server and the check passes).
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
    }
    void aFailedDownloadSaysWhyAndGivesTheControlsBack() {
        QFETCH(QString, answer);
        QFETCH(QString, reason);
        QFETCH(bool, retryArrives);
        Offer offer;
        const QByteArray installer = installerBytes();
        const QString elsewhere = QStringLiteral("/updater/lorebook/installer/elsewhere.deb");
        offer.server.serve(elsewhere, installer);
        QString address = offer.server.url(installerPath).toString();
        QString checksum;
        std::unique_ptr<LoopbackServer> untrusted;
        std::optional<ManualClock> clock;
        std::optional<FullDisk> fullDisk;
        if (answer == QLatin1String("404")) {
            offer.server.serve(installerPath, "gone", 404, "text/plain");
        } else if (answer == QLatin1String("302")) {
            offer.server.serveRaw(
                installerPath,
                "HTTP/1.1 302 Found\r\nLocation: " + offer.server.url(elsewhere).toEncoded() +
                    "\r\nContent-Length: 0\r\n\r\n",
                false);
        } else if (answer == QLatin1String("204")) {
            offer.server.serveRaw(installerPath, "HTTP/1.1 204 No Content\r\n\r\n", false);
        } else if (answer == QLatin1String("checksum")) {
            offer.server.serve(installerPath, installer);
            checksum = sha256("something else");
        } else if (answer == QLatin1String("refused")) {
            address = LoopbackServer::refusedUrl(installerPath).toString();
        } else if (answer == QLatin1String("cut")) {
            offer.server.serveRaw(installerPath,
                                  "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nonly a part",
                                  true);
        } else if (answer == QLatin1String("tls")) {
            untrusted = std::make_unique<LoopbackServer>(LoopbackServer::Security::UntrustedTls);
            untrusted->serve(installerPath, installer);
            address = untrusted->url(installerPath).toString();
        } else if (answer == QLatin1String("quiet")) {
            offer.server.serveSilence(installerPath);
            clock.emplace();
        } else {
            offer.server.serve(installerPath, installer);
            fullDisk.emplace(16 * 1024);
        }
        UpdaterWindow& window = offer.open(address, true, checksum);
        auto* label = child<QLabel>(window, "DownloadLabel");
        press(window, Qt::Key_Return);
        if (clock) {
            QTRY_COMPARE(offer.server.requests(installerPath), 1);
            clock->advanceMilliseconds(59'999);
            QTest::qWait(0);
            QVERIFY(!label->text().startsWith(downloadError));
            clock->advanceMilliseconds(1);
        }

        QTRY_VERIFY(label->text().startsWith(downloadError + QLatin1Char('\n')));
        fullDisk.reset();
        const QString shownReason = label->text().mid(downloadError.size()).trimmed();
        QVERIFY2(shownReason.contains(reason, Qt::CaseInsensitive), qPrintable(shownReason));
        QVERIFY(window.isVisible());
        QCOMPARE(child<QStackedWidget>(window, "PagePanel1")->currentIndex(), 1);
        // The empty bar makes way for the reason, which shows whole.
        QVERIFY(!child<QProgressBar>(window, "DownloadProgress")->isVisible());
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        QVERIFY(offer.system.messages.isEmpty());
        QVERIFY(offer.system.openedUrls.isEmpty());
        QCOMPARE(offer.system.quitRequests, 0);
        QCOMPARE(offer.server.requests(elsewhere), 0);
        QCOMPARE(offer.files(), QStringList{});

        // Download again starts anew, on the notice and an empty bar.
        offer.server.serve(installerPath, installer);
        press(window, Qt::Key_Return);
        QCOMPARE(label->text(), quitNotice);
        QVERIFY(child<QProgressBar>(window, "DownloadProgress")->isVisible());
        if (retryArrives) {
            QTRY_COMPARE(offer.system.quitRequests, 1);
            QVERIFY(!window.isVisible());
            return;
        }
        QTRY_VERIFY(label->text().startsWith(downloadError + QLatin1Char('\n')));
        press(window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        QVERIFY(offer.system.openedUrls.isEmpty());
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
        Offer offer;
        QTemporaryDir theirs;
        QTemporaryDir userFiles;
        const QString victim = userFiles.filePath(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(victim, "the user's own notes"));
        QString plantIn = offer.folder();
        if (prepared == QLatin1String("link")) {
            QVERIFY(QFile::link(theirs.path(), offer.folder()));
            plantIn = theirs.path();
        } else {
            QVERIFY(QDir().mkdir(offer.folder()));
            QFile::setPermissions(offer.folder(), QFileDevice::Permissions(0x7777));
        }
        for (const char* name : {"Lorebook-1.2.3.deb", ".Lorebook-1.2.3.deb.part"})
            QVERIFY(QFile::link(victim, QDir(plantIn).filePath(QLatin1String(name))));
        const QStringList planted = QDir(plantIn).entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
        if (prepared == QLatin1String("foreign") &&
            ::lchown(QFile::encodeName(offer.folder()).constData(), 54321, 54321) != 0)
            QSKIP("giving a folder to another user needs root");

        const QByteArray installer = installerBytes();
        offer.server.serve(installerPath, installer);
        UpdaterWindow& window = offer.open(true, sha256(installer));
        press(window, Qt::Key_Return);
        QTRY_COMPARE(offer.system.quitRequests, 1);

        QCOMPARE(readFile(victim), QByteArray("the user's own notes"));
        QCOMPARE(offer.system.openedUrls.size(), 1);
        const QFileInfo opened(offer.system.openedUrls.first().toLocalFile());
        QCOMPARE(opened.fileName(), QStringLiteral("Lorebook-1.2.3.deb"));
        QVERIFY(!opened.isSymLink());
        QCOMPARE(opened.canonicalFilePath(), opened.absoluteFilePath());
        QCOMPARE(readFile(opened.filePath()), installer);
        QCOMPARE(opened.absolutePath() == offer.folder(), sameFolder);
        const Ownership folder = ownershipOf(opened.absolutePath());
        QCOMPARE(folder.owner, uint(::geteuid()));
        QCOMPARE(folder.permissions, 0700u);
        if (!sameFolder)
            QCOMPARE(QDir(plantIn).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                             QDir::NoDotAndDotDot),
                     planted);
    }

    void escapeStopsTheDownload_data() {
        QTest::addColumn<bool>("afterProgress");
        QTest::newRow("while the installer arrives") << true;
        QTest::newRow("before the first progress report") << false;
    }
    void escapeStopsTheDownload() {
        QFETCH(bool, afterProgress);
        Offer offer;
        if (afterProgress)
            offer.server.serveSlowly(installerPath, installerBytes(), 1024, 20);
        else
            offer.server.serveSilence(installerPath);
        UpdaterWindow& window = offer.open();
        auto* download = window.findChild<FileDownload*>();
        QVERIFY(download);
        QSignalSpy finished(download, &FileDownload::finished);
        QSignalSpy failed(download, &FileDownload::failed);

        press(window, Qt::Key_Return);
        if (afterProgress)
            QTRY_VERIFY(child<QProgressBar>(window, "DownloadProgress")->value() > 0);
        else
            QTRY_COMPARE(offer.server.requests(installerPath), 1);
        QVERIFY(download->isRunning());
        press(window, Qt::Key_Escape);

        QVERIFY(!window.isVisible());
        QVERIFY(!download->isRunning());
        QCOMPARE(offer.files(), QStringList{});
        if (afterProgress)
            QTRY_COMPARE(offer.server.abandonedAnswers(), 1);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(failed.size(), 0);
        QVERIFY(offer.system.openedUrls.isEmpty());
        QCOMPARE(offer.system.quitRequests, 0);
    }

    void aBodyWithoutALengthLeavesTheBarEmptyUntilItIsComplete() {
        Offer offer;
        offer.server.serveSlowly(installerPath, installerBytes(), 16 * 1024, 40,
                                 LoopbackServer::Length::Unsent);
        UpdaterWindow& window = offer.open();
        auto* bar = child<QProgressBar>(window, "DownloadProgress");
        int reportsWithoutTotal = 0;
        int fullest = 0;
        // Connected after the window's own handler, so it sees the bar as that left it. The
        // last report, at completion, knows the total.
        connect(window.findChild<FileDownload*>(), &FileDownload::progress, this,
                [&](qint64, qint64 total) {
                    if (total > 0)
                        return;
                    ++reportsWithoutTotal;
                    fullest = std::max(fullest, bar->value());
                });
        press(window, Qt::Key_Return);
        QTRY_COMPARE(offer.system.quitRequests, 1);
        QVERIFY(reportsWithoutTotal > 0);
        QCOMPARE(fullest, 0);
    }

    // Refused before any traffic: the offer ends with the message.
    void anAddressTheProgramMayNotUseEndsTheOffer_data() {
        QTest::addColumn<bool>("onThisMachine");
        QTest::newRow("plain HTTP to another computer") << false;
        QTest::newRow("plain HTTP to this machine while the update server is on HTTPS") << true;
    }
    void anAddressTheProgramMayNotUseEndsTheOffer() {
        QFETCH(bool, onThisMachine);
        Offer offer;
        offer.server.serve(installerPath, installerBytes());
        const UpdateServerOverride server(
            onThisMachine ? QUrl(QStringLiteral("https://127.0.0.1:8443")) : offer.server.url({}));
        UpdaterWindow& window =
            offer.open(onThisMachine ? offer.server.url(installerPath).toString()
                                     : QStringLiteral("http://updates.example.test/a.deb"));
        press(window, Qt::Key_Return);
        QCOMPARE(offer.system.messages,
                 QStringList{appName + QStringLiteral(": Unable to retrieve new version.")});
        QVERIFY(!window.isVisible());
        QCOMPARE(offer.server.requests(installerPath), 0);
        QCOMPARE(offer.files(), QStringList{});
    }

    // The feed offers two newer builds; once the user has taken the first, the program is on
    // its way out and nothing more is offered.
    void takingTheInstallerEndsTheCheck() {
        TestSystem system;
        LoopbackServer server;
        server.serve(installerPath, installerBytes());
        const QByteArray entry = feed(versionElements("16") + linuxDownload(server));
        const QByteArray body = entry.left(entry.lastIndexOf("</Applications>")) +
                                "<Application AppName=\"" + appName.toUtf8() + "\">" +
                                versionElements("17") + linuxDownload(server) +
                                "</Application></Applications>";
        server.serve(feedPath, body, 200, "application/xml");
        system.modalWindowHandler = [&](QDialog& window) {
            press(static_cast<QWidget&>(window), Qt::Key_Return);
            QTRY_COMPARE(system.quitRequests, 1);
        };
        VersionChecker checker(appName, server.url(QStringLiteral("/updater/lorebook")).toString(),
                               QImage(), running);
        checker.CheckForNewVersion(true);
        QCOMPARE(system.modalWindows, QStringList{appName});
        QCOMPARE(server.requests(installerPath), 1);
    }

    // A server that answers the feed with endless markup: the answer is cut off at its cap,
    // memory stays bounded, the windows keep painting, and nothing is offered.
    void aHostileFeedIsRefusedWithinBounds_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("32 MiB of unclosed XML, no length") << "endless";
        QTest::newRow("32 MiB of unclosed XML, length announced") << "announced";
        QTest::newRow("unclosed XML just under the cap") << "under";
    }
    void aHostileFeedIsRefusedWithinBounds() {
        QFETCH(QString, answer);
        TestSystem system;
        LoopbackServer server;
        const qint64 hostile = 32 * 1024 * 1024;
        const QByteArray piece = QByteArray("<a x='1'>").repeated(7282);
        if (answer == QLatin1String("endless"))
            server.serveStream(feedPath, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", piece,
                               hostile);
        else if (answer == QLatin1String("announced"))
            server.serveStream(feedPath,
                               "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(hostile) +
                                   "\r\n\r\n",
                               piece, hostile);
        else
            server.serve(feedPath, "<Applications>" + piece.repeated(15), 200, "application/xml");
        PaintWatch watch;
        watch.show();
        QVERIFY(QTest::qWaitForWindowExposed(&watch));
        QTRY_VERIFY(watch.paints() > 0);
        VersionChecker checker(appName, server.url(QStringLiteral("/updater/lorebook")).toString(),
                               QImage(), running);

        const qint64 before = ProcessMemory::resetPeak();
        watch.restart();
        checker.CheckForNewVersion(false);
        const qint64 grewKiB = ProcessMemory::peakKiB() - before;
        QVERIFY(stayedCalm(watch, grewKiB));
        QVERIFY(server.streamedBytes() < hostile / 4);
        QVERIFY(system.modalWindows.isEmpty());
        QCOMPARE(system.messages, QStringList{appName +
                                              QStringLiteral(": You have the most recent "
                                                             "version of ") +
                                              appName + QLatin1Char('.')});
    }
};

LOREBOOK_TEST_MAIN(UpdaterTest)
#include "tst_updater.moc"
